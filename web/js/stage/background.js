// The stage's background: colours, gradients, pictures and videos, faded in over
// the one before, with the video item that the control window remote-controls.

const FITS = { cover: 'cover', contain: 'contain', stretch: 'fill' };
const VIDEO_EVENTS = ['timeupdate', 'play', 'pause', 'ended', 'loadedmetadata', 'volumechange'];

const num = (v, d = 0) => (Number.isFinite(Number(v)) ? Number(v) : d);

/** A theme's own background as a stage background, or null to let the live one show. */
export function themeBackground(bg) {
  if (!bg || bg.mode === 'inherit') return null;
  if (bg.mode === 'color') return { kind: 'color', color: bg.color };
  if (bg.mode === 'gradient') {
    return { kind: 'gradient', css: `linear-gradient(${num(bg.angle, 180)}deg, ${bg.color}, ${bg.color2})` };
  }
  if (bg.mode === 'image' && bg.url) {
    return { kind: 'image', url: bg.url, fit: bg.fit, dim: num(bg.dim), color: '#000000' };
  }
  return null;
}

/** What a background looks like: playback options and the text colour are no change of look. */
export function backgroundKey(bg) {
  const { text, loop, autoplay, ...look } = bg || {};
  return JSON.stringify(look);
}

/** The VideoState of a video item element. */
export function videoStateOf(video) {
  const duration = Number.isFinite(video.duration) ? video.duration : 0;
  return {
    mediaId: video._vlMediaId ?? null,
    playing: !video.paused && !video.ended,
    time: video.currentTime || 0,
    duration,
    muted: video.muted,
    volume: video.volume,
    ended: video.ended,
    loop: video.loop,
  };
}

const ignore = () => {};

export function createBackground(host, { video: playsVideo, onVideo, playItems }) {
  const doc = host.ownerDocument;
  let key = null;
  let fade = null;

  function report(state) {
    if (onVideo) {
      try {
        onVideo(state);
      } catch (err) {
        console.error(err);
      }
    }
  }

  function tryPlay(video) {
    const p = video.play();
    return p && typeof p.then === 'function' ? p : Promise.resolve();
  }

  function buildVideo(bg) {
    const item = Boolean(bg.once);
    const video = doc.createElement('video');
    video.className = 'bg-img';
    video.muted = !item;
    video.loop = item ? Boolean(bg.loop) : true;
    video.playsInline = true;
    video.disablePictureInPicture = true;
    if (bg.poster) video.poster = bg.poster;
    video.preload = 'auto';
    if (item) {
      video._vlItem = true;
      video._vlMediaId = bg.mediaId ?? null;
      const send = () => report(videoStateOf(video));
      for (const ev of VIDEO_EVENTS) video.addEventListener(ev, send);
    }
    video.src = bg.url;
    const autoplay = !item || bg.autoplay !== false;
    if (autoplay) {
      if (!item) video.autoplay = true;
      else {
        // A video item starts with sound; when the system refuses, it starts muted.
        tryPlay(video).catch(() => {
          video.muted = true;
          tryPlay(video).catch(ignore);
        });
      }
    }
    return video;
  }

  function buildLayer(bg) {
    const layer = doc.createElement('div');
    layer.className = 'bg-layer';
    if (bg.kind === 'gradient') layer.style.background = String(bg.css || '');
    else layer.style.background = String(bg.color || '#000000');
    if (bg.kind === 'image' || bg.kind === 'video') {
      let media;
      if (bg.kind === 'video') media = buildVideo(bg);
      else {
        media = doc.createElement('img');
        media.className = 'bg-img';
        media.alt = '';
        media.draggable = false;
        media.src = String(bg.url || '');
      }
      media.style.objectFit = FITS[bg.fit] || 'cover';
      layer.appendChild(media);
      const dim = num(bg.dim);
      if (dim) {
        const shade = doc.createElement('div');
        shade.className = 'bg-dim';
        shade.style.background = `rgba(0, 0, 0, ${dim / 100})`;
        layer.appendChild(shade);
      }
    }
    return layer;
  }

  function release(layer) {
    for (const video of layer.querySelectorAll('video')) {
      if (video._vlItem) report({ gone: true });
      video.pause();
      video.removeAttribute('src');
      video.load();
    }
    layer.remove();
  }

  /** Shows the background; nothing happens when its look is unchanged. */
  function set(bgIn, display) {
    let bg = bgIn || { kind: 'color', color: '#000000' };
    if (!playsVideo && bg.kind === 'video' && !(bg.once && playItems())) {
      bg = { kind: 'image', url: bg.poster, fit: bg.fit, dim: bg.dim, color: bg.color };
    }
    const nextKey = backgroundKey(bg);
    if (nextKey === key) return;
    key = nextKey;
    const layer = buildLayer(bg);
    const old = Array.from(host.children);
    host.appendChild(layer);
    if (!old.length) return;
    if (fade) fade.cancel();
    const instant = display?.bgTransition === 'none' || typeof layer.animate !== 'function';
    if (instant) {
      old.forEach(release);
      return;
    }
    const anim = layer.animate([{ opacity: 0 }, { opacity: 1 }], {
      duration: num(display?.bgTransitionMs, 400),
      easing: 'ease-out',
    });
    fade = anim;
    const done = () => {
      if (fade === anim) fade = null;
      old.forEach((l) => l.isConnected && release(l));
    };
    anim.onfinish = done;
    anim.oncancel = done;
  }

  /** Black or hidden: pause everything; back: play background videos and resume paused items. */
  function sync(black) {
    const off = black || doc.hidden;
    for (const video of host.querySelectorAll('video')) {
      if (off) {
        if (!video.paused) {
          video._vlResume = true;
          video.pause();
        }
      } else if (!video._vlItem || video._vlResume) {
        video._vlResume = false;
        tryPlay(video).catch(ignore);
      }
    }
  }

  function itemVideo() {
    const layer = host.lastElementChild;
    const video = layer?.querySelector('video');
    return video && video._vlItem ? video : null;
  }

  const clamp01 = (v) => Math.max(0, Math.min(1, num(v)));

  /** Applies a VideoCommand to the video item of the newest background layer. */
  function control(cmd) {
    const video = itemVideo();
    if (!video || !cmd) return;
    switch (cmd.type) {
      case 'toggle':
        if (video.ended) video.currentTime = 0;
        if (video.paused) tryPlay(video).catch(ignore);
        else video.pause();
        break;
      case 'play':
        if (video.ended) video.currentTime = 0;
        if (video.paused) tryPlay(video).catch(ignore);
        break;
      case 'pause':
        if (!video.paused) video.pause();
        break;
      case 'seek':
        if (Number.isFinite(video.duration)) video.currentTime = clamp01(cmd.value) * video.duration;
        break;
      case 'volume': {
        const v = clamp01(cmd.value);
        video.volume = v;
        video.muted = v === 0;
        break;
      }
      case 'loop':
        video.loop = Boolean(cmd.value);
        // No media event follows a loop change: the control window learns it here.
        report(videoStateOf(video));
        break;
      case 'mute':
        video.muted = Boolean(cmd.muted);
        break;
      default:
        break;
    }
  }

  return { set, sync, control };
}
