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

// A file that never loads must not keep the old background for good.
const PAINT_WAIT_MS = 5000;
// Nearly transparent, not quite: the engine does not paint a layer that is fully
// transparent, and a large picture then comes in tile by tile once it fades in.
const UNSEEN_OPACITY = String(1 / 255);

/**
 * Calls `ready` once the layer's picture is decoded or its video has a frame,
 * and the engine has had two frames to paint it (at once for a plain colour;
 * also after a load error or the time limit). Answers a function that cancels
 * the wait.
 */
export function whenPaintable(layer, ready) {
  const media = layer.querySelector('.bg-img');
  if (!media) {
    ready();
    return ignore;
  }
  const win = layer.ownerDocument.defaultView;
  let over = false;
  let loaded = false;
  const events = media.tagName === 'VIDEO' ? ['loadeddata', 'error'] : ['load', 'error'];
  const stop = () => {
    over = true;
    clearTimeout(timer);
    for (const ev of events) media.removeEventListener(ev, check);
  };
  const finish = () => {
    if (over) return;
    stop();
    ready();
  };
  const painted = () => {
    if (typeof win?.requestAnimationFrame !== 'function') finish();
    else win.requestAnimationFrame(() => win.requestAnimationFrame(finish));
  };
  function check() {
    if (over || loaded) return;
    if (media.tagName === 'VIDEO') {
      if (media.readyState < 2 && !media.error) return;
      loaded = true;
      painted();
    } else if (media.complete) {
      loaded = true;
      const decoding = media.naturalWidth > 0 && typeof media.decode === 'function' ? media.decode() : Promise.resolve();
      decoding.then(painted, painted);
    }
  }
  const timer = setTimeout(finish, PAINT_WAIT_MS);
  for (const ev of events) media.addEventListener(ev, check);
  check();
  return stop;
}

export function createBackground(host, { video: playsVideo, onVideo, playItems }) {
  const doc = host.ownerDocument;
  let key = null;
  let fade = null;
  let waiting = null; // { layer, cancel }: the new layer whose media is still loading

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
      // Only the newest layer's video speaks for the item: the one it replaces
      // plays on under the fade and would mix its state in.
      const send = () => {
        if (itemVideo() === video) report(videoStateOf(video));
      };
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
    const hadItem = Array.from(layer.querySelectorAll('video')).some((video) => video._vlItem);
    for (const video of layer.querySelectorAll('video')) {
      video.pause();
      video.removeAttribute('src');
      video.load();
    }
    layer.remove();
    if (!hadItem) return;
    // A video item that faded in over this one has reported already: its state stands.
    const now = itemVideo();
    report(now ? videoStateOf(now) : { gone: true });
  }

  // Fades the layer in over the ones before it, which go once it covers them.
  function reveal(layer, display) {
    if (fade) fade.cancel();
    const old = Array.from(host.children).filter((l) => l !== layer);
    layer.style.opacity = '';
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

  /** Shows the background; nothing happens when its look is unchanged. */
  function set(bgIn, display) {
    let bg = bgIn || { kind: 'color', color: '#000000' };
    if (!playsVideo && bg.kind === 'video' && !(bg.once && playItems())) {
      bg = { kind: 'image', url: bg.poster, fit: bg.fit, dim: bg.dim, color: bg.color };
    }
    const nextKey = backgroundKey(bg);
    if (nextKey === key) return;
    key = nextKey;
    // One that was still loading was never seen: it goes, and the shown one stays until this one can paint.
    if (waiting) {
      waiting.cancel();
      release(waiting.layer);
      waiting = null;
    }
    const layer = buildLayer(bg);
    const first = host.children.length === 0;
    host.appendChild(layer);
    if (first) return;
    // Until its picture or first video frame is painted it would fade in as its plain colour.
    layer.style.opacity = UNSEEN_OPACITY;
    const pending = { layer, cancel: ignore };
    waiting = pending;
    pending.cancel = whenPaintable(layer, () => {
      if (waiting === pending) waiting = null;
      reveal(layer, display);
    });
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
