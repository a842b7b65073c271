// The players of audio and video items, both with one look. Audio plays here, on
// the page's one audio element; a video item plays on the output windows (or a
// live preview), so its player is a remote control that sends VideoCommands and
// shows the VideoState that the first reporting place sends back.
import { el } from './components/form.js';
import { icon } from './icons.js';
import { mediaUrl } from './media.js';
import { getPref, setPref } from './prefs.js';
import { createProbeQueue } from './probe-queue.js';

const NOTE_TEXT = 'This file cannot be played.';

export function timeText(seconds) {
  const s = Number(seconds);
  if (!Number.isFinite(s) || s < 0) return '0:00';
  const whole = Math.floor(s);
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`;
}

export function storedVolume(text) {
  if (text == null) return 1;
  const v = Number(text);
  if (!Number.isFinite(v) || String(text).trim() === '') return 1;
  return Math.max(0, Math.min(1, v));
}

/** The command that brings every place to the state opposite of the one shown. */
export const playPauseCommand = (playing) => ({ type: playing ? 'pause' : 'play' });

// ---- Module state ------------------------------------------------------------

let audio = null;
let loaded = null; // the Media record the audio element holds
let savedVolume = null;
const reports = new Map(); // place -> VideoState, in order of first report
let shown = null;
let commander = () => {};
let playWhenReady = null;
const players = new Set();
const lengths = new Map(); // media id -> seconds
const reading = new Set();
const probes = createProbeQueue(2);

function volumeNow() {
  if (audio) return audio.volume;
  savedVolume ??= storedVolume(getPref('audioVolume'));
  return savedVolume;
}

function redrawAll() {
  for (const player of [...players]) {
    if (player.el.isConnected) player.sync();
    else players.delete(player);
  }
}

function audioElement() {
  if (audio) return audio;
  audio = document.createElement('audio');
  audio.preload = 'metadata';
  audio.volume = volumeNow();
  for (const event of ['timeupdate', 'durationchange', 'play', 'pause', 'ended', 'loadedmetadata', 'error']) {
    audio.addEventListener(event, redrawAll);
  }
  return audio;
}

export function toggleAudio(m, repeat = false) {
  const node = audioElement();
  if (loaded?.id !== m.id) {
    loaded = m;
    node.loop = !!repeat;
    node.src = mediaUrl(m);
  }
  if (node.paused) {
    const started = node.play();
    if (started && typeof started.catch === 'function') started.catch(redrawAll);
  } else {
    node.pause();
  }
  redrawAll();
}

export function stopAudio() {
  if (!audio) return;
  audio.pause();
  audio.removeAttribute('src');
  audio.load();
  loaded = null;
  redrawAll();
}

export function audioPlayingId() {
  return audio && loaded && !audio.paused ? loaded.id : null;
}

export function setVideoCommander(fn) {
  commander = typeof fn === 'function' ? fn : () => {};
}

const send = (command) => commander(command);

export function reportVideo(place, state) {
  if (state?.gone) reports.delete(place);
  else if (state) reports.set(place, state);
  shown = reports.size ? reports.values().next().value : null;
  if (shown && playWhenReady != null && shown.mediaId === playWhenReady && !shown.playing) {
    playWhenReady = null;
    send({ type: 'play' });
  }
  redrawAll();
}

/**
 * The live content changed: a Play remembered for a video that was not live is
 * forgotten unless that video is what went live.
 */
export function noteLive(live) {
  if (playWhenReady == null) return;
  if (live?.bg?.media_id !== playWhenReady) playWhenReady = null;
}

// ---- Length probe --------------------------------------------------------------

function probeLength(m) {
  if (lengths.has(m.id) || reading.has(m.id)) return;
  reading.add(m.id);
  probes.run(() => new Promise((resolve) => {
    const node = document.createElement(m.kind === 'video' ? 'video' : 'audio');
    node.preload = 'metadata';
    node.muted = true;
    const done = () => {
      node.removeEventListener('loadedmetadata', done);
      node.removeEventListener('error', done);
      if (Number.isFinite(node.duration) && node.duration > 0) lengths.set(m.id, node.duration);
      node.removeAttribute('src');
      node.load();
      resolve();
    };
    node.addEventListener('loadedmetadata', done);
    node.addEventListener('error', done);
    node.src = mediaUrl(m);
  })).finally(() => {
    reading.delete(m.id);
    redrawAll();
  });
}

// ---- The look ----------------------------------------------------------------------

function iconSlot(node, size) {
  let current = null;
  return (name) => {
    if (name === current) return;
    current = name;
    node.replaceChildren(icon(name, size));
  };
}

function range(className, max, label) {
  const node = el('input', `audio-range ${className}`);
  node.type = 'range';
  node.min = '0';
  node.max = String(max);
  node.step = '1';
  node.value = '0';
  node.setAttribute('aria-label', label);
  return node;
}

const setFill = (slider) => slider.style.setProperty('--fill', `${(Number(slider.value) / Number(slider.max)) * 100}%`);

function buildPlayer(m, driver) {
  const root = el('div', 'audio-player');
  const row = el('div', 'audio-row');
  const playBtn = el('button', 'audio-btn audio-play');
  playBtn.type = 'button';
  const elapsed = el('span', 'audio-time', '0:00');
  const seek = range('audio-seek', 1000, 'Position');
  const total = el('span', 'audio-time', '0:00');
  const repeatBtn = el('button', 'audio-btn');
  repeatBtn.type = 'button';
  repeatBtn.setAttribute('aria-label', 'Repeat');
  repeatBtn.append(icon('repeat', 16));
  const muteBtn = el('button', 'audio-btn');
  muteBtn.type = 'button';
  const volume = range('audio-volume', 100, 'Volume');
  row.append(playBtn, elapsed, seek, total, repeatBtn, muteBtn, volume);
  const note = el('div', 'audio-note', NOTE_TEXT);
  note.hidden = true;
  root.append(row, note);

  const playIcon = iconSlot(playBtn, 18);
  const muteIcon = iconSlot(muteBtn, 16);
  let holdingSeek = false;
  let holdingVolume = false;
  let beforeMute = 1;

  function sync() {
    const s = driver.state();
    const words = s.playing ? 'Pause' : 'Play';
    playIcon(s.playing ? 'pause' : 'play');
    playBtn.title = words;
    playBtn.setAttribute('aria-label', words);
    const length = s.active && s.dur > 0 ? s.dur : lengths.get(m.id) ?? 0;
    if (!holdingSeek) {
      seek.value = String(length > 0 && s.active ? Math.round((s.pos / length) * 1000) : 0);
      setFill(seek);
    }
    elapsed.textContent = timeText(s.active ? s.pos : 0);
    total.textContent = timeText(length);
    if (!holdingVolume) {
      volume.value = String(Math.round(s.volume * 100));
      setFill(volume);
    }
    muteIcon(s.volume === 0 ? 'volume-x' : s.volume < 0.5 ? 'volume-1' : 'volume-2');
    const muteWords = s.volume === 0 ? 'Unmute' : 'Mute';
    muteBtn.title = muteWords;
    muteBtn.setAttribute('aria-label', muteWords);
    repeatBtn.setAttribute('aria-pressed', s.loop ? 'true' : 'false');
    repeatBtn.title = s.loop ? 'Repeat: on' : 'Repeat: off';
    note.hidden = !s.error;
  }

  playBtn.addEventListener('click', () => driver.toggle());
  repeatBtn.addEventListener('click', () => {
    driver.setLoop(!driver.state().loop);
    sync();
  });
  seek.addEventListener('pointerdown', () => { holdingSeek = true; });
  seek.addEventListener('input', () => {
    setFill(seek);
    driver.seek(Number(seek.value) / 1000);
  });
  seek.addEventListener('change', () => {
    holdingSeek = false;
    sync();
  });
  volume.addEventListener('pointerdown', () => { holdingVolume = true; });
  volume.addEventListener('change', () => { holdingVolume = false; });
  volume.addEventListener('input', () => {
    setFill(volume);
    driver.setVolume(Number(volume.value) / 100);
  });
  muteBtn.addEventListener('click', () => {
    const now = driver.state().volume;
    if (now > 0) {
      beforeMute = now;
      driver.setVolume(0);
    } else {
      driver.setVolume(beforeMute || 1);
    }
  });

  const handle = { el: root, sync, dispose: () => players.delete(handle) };
  players.add(handle);
  probeLength(m);
  sync();
  return handle;
}

export function createAudioPlayer(m, { repeat = false, onRepeat = null } = {}) {
  let ownLoop = !!repeat;
  const mine = () => !!audio && loaded?.id === m.id;
  return buildPlayer(m, {
    state() {
      const active = mine();
      return {
        active,
        playing: active && !audio.paused,
        pos: active ? audio.currentTime : 0,
        dur: active && Number.isFinite(audio.duration) ? audio.duration : 0,
        error: active && !!audio.error,
        volume: volumeNow(),
        loop: active ? audio.loop : ownLoop,
      };
    },
    toggle: () => toggleAudio(m, ownLoop),
    setLoop(value) {
      ownLoop = value;
      if (mine()) audio.loop = value;
      onRepeat?.(value);
    },
    seek(fraction) {
      if (mine() && Number.isFinite(audio.duration)) audio.currentTime = fraction * audio.duration;
    },
    setVolume(value) {
      audioElement().volume = value;
      savedVolume = value;
      setPref('audioVolume', String(value));
      redrawAll();
    },
  });
}

export function createVideoPlayer(m, { start = null, autoplay = true, repeat = false, onRepeat = null } = {}) {
  let ownLoop = !!repeat;
  // A Repeat press not yet confirmed by a report: shown at once, kept until the
  // place reports that loop state (or stops reporting this video).
  let askedLoop = null;
  const reported = () => (shown && shown.mediaId === m.id ? shown : null);
  const loopShown = (s) => {
    if (!s || !!s.loop === askedLoop) askedLoop = null;
    return s ? askedLoop ?? !!s.loop : ownLoop;
  };
  return buildPlayer(m, {
    state() {
      const s = reported();
      return {
        active: !!s,
        playing: !!s?.playing,
        pos: s ? Number(s.time) || 0 : 0,
        dur: s ? Number(s.duration) || 0 : 0,
        error: false,
        volume: s ? (s.muted ? 0 : Number(s.volume) || 0) : 1,
        loop: loopShown(s),
      };
    },
    toggle() {
      const s = reported();
      if (s) {
        send(playPauseCommand(!!s.playing));
        return;
      }
      start?.();
      // Remembered after start, so that this very item going live keeps it.
      if (!autoplay) playWhenReady = m.id;
    },
    setLoop(value) {
      ownLoop = value;
      if (reported()) {
        askedLoop = value;
        send({ type: 'loop', value });
      }
      onRepeat?.(value);
    },
    seek(fraction) {
      if (reported()) send({ type: 'seek', value: fraction });
    },
    setVolume(value) {
      if (reported()) send({ type: 'volume', value });
    },
  });
}
