// The control window's side of the media library: the library in the store,
// the addresses and short texts of library files, importing by path (the back
// end copies the files; the page proves it can decode each one and makes its
// thumbnail), the file chooser, and the one window-wide route for dropped files.
import * as api from './api.js';
import { reportError } from './error-log.js';

export const EXTENSIONS = {
  image: ['png', 'jpg', 'jpeg', 'webp', 'gif'],
  video: ['mp4', 'm4v', 'mov', 'webm'],
  audio: ['mp3', 'm4a', 'wav', 'ogg', 'oga', 'flac'],
};
const KIND_NAMES = { image: 'Images', video: 'Videos', audio: 'Audio' };
export const ALL_KINDS = ['image', 'video', 'audio'];

export const LARGE_VIDEO = 314572800;
export const THUMB_MAX = 320;
const THUMB_QUALITY = 0.8;
export const CHECK_TIMEOUT_MS = 20000;

const errorText = (error) => String(error?.message ?? error);

// ---- Addresses and texts ---------------------------------------------------

// The file: address of a library file, made here as the host makes it, so that
// every view can draw at once. The host refuses any file outside the media folder.
export function fileUrl(path) {
  const bytes = new TextEncoder().encode(String(path ?? ''));
  let out = 'file://';
  for (const b of bytes) {
    const c = String.fromCharCode(b);
    if (/[A-Za-z0-9\-._~/]/.test(c)) out += c;
    else out += `%${b.toString(16).toUpperCase().padStart(2, '0')}`;
  }
  return out;
}

export const mediaUrl = (m) => (m?.path ? fileUrl(m.path) : '');

function ownOriginUrl(route, m) {
  const name = String(m?.path ?? '').split('/').pop();
  return name ? `/${route}/${encodeURIComponent(name)}` : '';
}

// The same file from the page's own origin: a picture drawn from a file:
// address taints the canvas.
export const readableUrl = (m) => ownOriginUrl('media-file', m);

// The picture as the host shrank it for its thumbnail (a large JPEG decoded at
// a reduced scale, in a fraction of the page's time), or else the file itself;
// from the page's own origin too, so the thumbnail is drawn from this one.
export const previewUrl = (m) => ownOriginUrl('media-preview', m);

export function thumbUrl(m) {
  if (m?.thumb) return fileUrl(m.thumb);
  if (m?.kind === 'image') return mediaUrl(m);
  return '';
}

export function formatBytes(n) {
  const bytes = Number(n) || 0;
  if (bytes >= 1073741824) return `${(bytes / 1073741824).toFixed(1)} GB`;
  if (bytes >= 1048576) return `${(bytes / 1048576).toFixed(1)} MB`;
  return `${Math.max(1, Math.round(bytes / 1024))} KB`;
}

export function describeMedia(m) {
  const prefix = m?.kind === 'video' ? 'Video · ' : m?.kind === 'audio' ? 'Audio · ' : '';
  return prefix + formatBytes(m?.bytes);
}

// ---- The library in the store ---------------------------------------------

// Loads overlap (two imports, a touch); an answer older than the one already
// applied is dropped, so the store never goes back to an earlier library.
let loadsStarted = 0;
let loadApplied = 0;

// A library that cannot be read keeps what the store had and says why in
// `mediaError`, so that the Media tab does not pass it off as empty.
export async function loadMedia(store) {
  const seq = ++loadsStarted;
  let answer;
  try {
    answer = await api.listMedia();
  } catch (error) {
    // Not counted as applied: an older answer that still arrives is shown.
    if (seq > loadApplied) store.set({ mediaError: errorText(error) });
    throw error;
  }
  const list = Array.isArray(answer) ? answer : [];
  if (seq > loadApplied) {
    loadApplied = seq;
    store.set({ mediaList: list, media: Object.fromEntries(list.map((m) => [m.id, m])), mediaError: null });
  }
  return list;
}

// ---- Thumbnails and decode checks ------------------------------------------

/** The thumbnail's size for a source of w by h: inside 320 by 320, never enlarged. */
export function thumbSize(w, h) {
  const width = Number(w) > 0 ? Number(w) : 1;
  const height = Number(h) > 0 ? Number(h) : 1;
  const scale = Math.min(1, THUMB_MAX / width, THUMB_MAX / height);
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) };
}

/** Where a video's thumbnail frame is taken: one second in, or halfway through a shorter one. */
export function thumbTime(duration) {
  const d = Number.isFinite(duration) && duration > 0 ? duration : 2;
  return Math.min(1, d / 2);
}

/**
 * One element under check: its listeners go with `release`, which also empties
 * the element so its decoder is freed, whether the check ended or timed out.
 */
function checkedElement(tag) {
  const node = document.createElement(tag);
  const listeners = new AbortController();
  let released = false;
  return {
    node,
    // Resolves at the first `event`, fails at the first "error".
    once(event) {
      return new Promise((resolve, reject) => {
        const { signal } = listeners;
        node.addEventListener(event, () => resolve(), { once: true, signal });
        node.addEventListener('error', () => reject(new Error('cannot be loaded')), { once: true, signal });
      });
    },
    release() {
      if (released) return;
      released = true;
      listeners.abort();
      if (typeof node.pause === 'function') node.pause();
      node.removeAttribute('src');
      if (typeof node.load === 'function') node.load();
    },
  };
}

// Runs check(element) against the time-out; the element is released either way.
async function underTimeout(tag, check, ms = CHECK_TIMEOUT_MS) {
  const element = checkedElement(tag);
  let timer = null;
  const expired = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error('timed out')), ms);
  });
  try {
    return await Promise.race([check(element), expired]);
  } finally {
    clearTimeout(timer);
    element.release();
  }
}

async function toJpeg(source, w, h) {
  const { width, height } = thumbSize(w, h);
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  canvas.getContext('2d').drawImage(source, 0, 0, width, height);
  const blob = await new Promise((resolve) => canvas.toBlob(resolve, 'image/jpeg', THUMB_QUALITY));
  canvas.width = 0;
  canvas.height = 0;
  if (!blob) throw new Error('thumbnail failed');
  return new Uint8Array(await blob.arrayBuffer());
}

const imageThumb = (url) => underTimeout('img', async ({ node }) => {
  node.decoding = 'async';
  node.src = url;
  await node.decode().catch(() => {
    throw new Error('cannot be loaded');
  });
  return toJpeg(node, node.naturalWidth, node.naturalHeight);
});

// A file of the video kind with no picture in it (an MP4 holding only sound):
// the engine loads it with no video track and a frame of 0 by 0.
const hasNoPicture = (node) => !node.videoWidth && !node.videoHeight && !(node.videoTracks?.length > 0);

// The thumbnail's bytes, or null for a file that turned out to hold sound only.
const videoThumb = (url) => underTimeout('video', async (element) => {
  const { node } = element;
  node.muted = true;
  node.preload = 'auto';
  node.playsInline = true;
  const loaded = element.once('loadeddata');
  node.src = url;
  await loaded;
  if (hasNoPicture(node)) return null;
  const seeked = element.once('seeked');
  node.currentTime = thumbTime(node.duration);
  await seeked;
  return toJpeg(node, node.videoWidth, node.videoHeight);
});

const audioCheck = (url) => underTimeout('audio', async (element) => {
  element.node.preload = 'metadata';
  const loaded = element.once('loadedmetadata');
  element.node.src = url;
  await loaded;
});

function unusableText(m) {
  if (m.kind === 'video') return `"${m.name}" cannot be played by this app. Try an H.264 MP4 video.`;
  if (m.kind === 'audio') return `"${m.name}" cannot be played by this app. Try an MP3 or M4A file.`;
  return `"${m.name}" is not an image this app can read.`;
}

// Proves the page can use the file and stores its thumbnail; answers the
// record as the library now holds it (a video without a picture is audio).
async function proveUsable(m) {
  const url = mediaUrl(m);
  if (m.kind === 'audio') {
    await audioCheck(url);
    return m;
  }
  const bytes = m.kind === 'video' ? await videoThumb(url) : await imageThumb(previewUrl(m));
  if (bytes === null) {
    await api.markMediaAudio(m.id);
    return { ...m, kind: 'audio', thumb: null };
  }
  await api.saveMediaThumb(m.id, bytes);
  return m;
}

/**
 * Imports the paths; resolves to the records that came in and can be used, in
 * path order. Every problem goes to onNote as it happens. One file that fails
 * never stops the others, and the library is reloaded at the end in every case.
 */
export async function importFromPaths(paths, store, onNote = () => {}) {
  const note = (text) => {
    try {
      onNote(text);
    } catch {
      // a caller's display failing must not end the import
    }
  };
  const outcomes = await api.importMediaPaths(paths);
  const kept = [];
  try {
    for (const outcome of Array.isArray(outcomes) ? outcomes : []) {
      if (outcome?.error != null) {
        note(String(outcome.error));
        continue;
      }
      let m = outcome?.item;
      if (!m) continue;
      try {
        m = await proveUsable(m);
      } catch (failure) {
        // The operator gets the kind's message; the log keeps the engine's reason.
        reportError(`"${m.name}" failed its check: ${errorText(failure)}`, 'media import');
        try {
          await api.deleteMedia(m.id);
          note(unusableText(m));
        } catch (error) {
          note(`${unusableText(m)} It could not be removed from the library: ${errorText(error)}`);
        }
        continue;
      }
      kept.push(m);
      if (m.kind === 'video' && Number(m.bytes) > LARGE_VIDEO) {
        note(`"${m.name}" is large (${formatBytes(m.bytes)}). Smaller videos play more smoothly.`);
      }
    }
  } finally {
    try {
      await loadMedia(store);
    } catch (error) {
      note(`The library could not be reloaded: ${errorText(error)}`);
    }
  }
  return kept;
}

// ---- File chooser ------------------------------------------------------------

export function chooserFilter(kinds = ALL_KINDS) {
  const wanted = kinds.filter((k) => EXTENSIONS[k]);
  return {
    name: wanted.map((k) => KIND_NAMES[k]).join(', '),
    extensions: wanted.flatMap((k) => EXTENSIONS[k]),
  };
}

export async function pickMediaFiles(kinds = ALL_KINDS) {
  const chosen = await api.chooseFiles({ multiple: true, filters: [chooserFilter(kinds)] });
  if (chosen == null) return [];
  return (Array.isArray(chosen) ? chosen : [chosen]).map(String);
}

// ---- Dropped files ---------------------------------------------------------------

const dropHandlers = [];

export function pushDropHandler(fn) {
  dropHandlers.push(fn);
  return () => {
    const at = dropHandlers.lastIndexOf(fn);
    if (at >= 0) dropHandlers.splice(at, 1);
  };
}

/** Hands the paths down the stack from the top until a handler keeps them. */
export function routeDrop(paths) {
  if (!paths.length) return;
  for (let i = dropHandlers.length - 1; i >= 0; i--) {
    if (dropHandlers[i](paths) !== false) return;
  }
}

let dropInstalled = false;

export function initFileDrop() {
  if (dropInstalled) return;
  dropInstalled = true;
  const body = () => document.body;
  const failed = (error) => reportError(error, 'file drop');
  api.listen('drag:enter', () => body().classList.toggle('dragging-files', dropHandlers.length > 0)).catch(failed);
  api.listen('drag:leave', () => body().classList.remove('dragging-files')).catch(failed);
  api.listen('drag:drop', ({ payload }) => {
    body().classList.remove('dragging-files');
    const paths = Array.isArray(payload?.paths) ? payload.paths.map(String) : [];
    routeDrop(paths);
  }).catch(failed);
}
