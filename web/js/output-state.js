// The output state that the control window sends each output window and preview,
// and the messages between those windows. Pure: no DOM, no bridge.

export const EVENT_STATE = 'output:state';
export const EVENT_READY = 'output:ready';
export const EVENT_VIDEO = 'output:video';
export const EVENT_VIDEO_STATE = 'output:video-state';
export const EVENT_PAINTED = 'output:painted';
export const EVENT_SCREEN_CLOSED = 'screen:closed';
export const EVENT_MONITORS_CHANGED = 'screen:monitors-changed';

export const DEFAULT_DISPLAY = Object.freeze({
  bg: '#000000',
  bgMode: 'color',
  bgMedia: null,
  bgDim: 0,
  bgFit: 'cover',
  themeId: null,
  langFonts: Object.freeze({}),
  translit: 'off',
  maxLines: 0,
  bgTransition: 'fade',
  bgTransitionMs: 400,
});

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const text = (v) => (typeof v === 'string' ? v : '');

const oneOf = (...values) => (v) => values.includes(v);
const finite = (v) => typeof v === 'number' && Number.isFinite(v);
const numberIn = (lo, hi) => (v) => finite(v) && v >= lo && v <= hi;
const positive = (v) => finite(v) && v > 0;
const wholeIn = (lo, hi) => (v) => Number.isInteger(v) && v >= lo && v <= hi;
const libraryId = (v) => v === null || (Number.isSafeInteger(v) && v > 0);

// What each stored member must be to be used; anything else reads as its default.
const DISPLAY_MEMBERS = {
  bg: (v) => typeof v === 'string' && /^#[0-9a-f]{6}$/i.test(v),
  bgMode: oneOf('color', 'media'),
  bgMedia: libraryId,
  bgDim: numberIn(0, 80),
  bgFit: oneOf('cover', 'contain', 'stretch'),
  themeId: libraryId,
  langFonts: isObject,
  translit: oneOf('off', 'both', 'only'),
  maxLines: wholeIn(0, 0xffffffff),
  bgTransition: oneOf('fade', 'none'),
  bgTransitionMs: (v) => finite(v) && v >= 0,
};

const STYLE_MEMBERS = {
  font: (v) => typeof v === 'string' && v !== '',
  weight: numberIn(1, 1000),
  line_height: positive,
  scale: positive,
};

// Per-language text styles: members of the wrong type are dropped, and a style left empty.
function languageStylesOf(map) {
  const out = {};
  for (const [code, style] of Object.entries(map)) {
    if (!isObject(style)) continue;
    const kept = Object.fromEntries(Object.entries(STYLE_MEMBERS)
      .filter(([member, valid]) => valid(style[member])).map(([member]) => [member, style[member]]));
    if (Object.keys(kept).length) out[code] = kept;
  }
  return out;
}

/**
 * Display settings from what was stored (or sent): each known member is used
 * only when it has its type and range, else it takes its default; members this
 * version does not know are kept as they are.
 */
export function readDisplay(stored) {
  const src = isObject(stored) ? stored : {};
  const out = { ...src };
  for (const [member, valid] of Object.entries(DISPLAY_MEMBERS)) {
    out[member] = valid(src[member]) ? src[member] : DEFAULT_DISPLAY[member];
  }
  out.langFonts = languageStylesOf(out.langFonts);
  return out;
}

function lineOf(line) {
  if (!isObject(line)) return null;
  const out = { text: text(line.text), lang: text(line.lang) };
  if (line.tl) out.tl = true;
  if (line.first) out.first = true;
  return out;
}

function columnOf(col) {
  if (!isObject(col)) return null;
  const lines = Array.isArray(col.lines) ? col.lines.map(lineOf).filter(Boolean) : [];
  return { ref: text(col.ref), lines };
}

function infoOf(info) {
  const src = isObject(info) ? info : {};
  const next = isObject(src.next) && Array.isArray(src.next.lines)
    ? { lines: src.next.lines.map(lineOf).filter(Boolean) }
    : null;
  return {
    title: text(src.title),
    eventName: text(src.eventName),
    next,
    timer: isObject(src.timer) && src.timer.type === 'timer' ? src.timer : null,
  };
}

function widgetOf(w) {
  return isObject(w) && (w.type === 'clock' || w.type === 'timer') ? w : null;
}

/**
 * A complete OutputState from what arrived in a message: every field present and
 * of its type, so a malformed or partial payload draws as far as it can instead
 * of breaking the stage.
 */
export function normalizeOutputState(payload) {
  const src = isObject(payload) ? payload : {};
  return {
    columns: Array.isArray(src.columns) ? src.columns.map(columnOf).filter(Boolean) : [],
    widget: widgetOf(src.widget),
    background: isObject(src.background) && typeof src.background.kind === 'string' ? src.background : null,
    transition: typeof src.transition === 'string' ? src.transition : null,
    theme: isObject(src.theme) && Array.isArray(src.theme.layers) ? src.theme : null,
    info: infoOf(src.info),
    black: src.black === true,
    display: readDisplay(src.display),
  };
}

const VIDEO_TYPES = new Set(['toggle', 'play', 'pause', 'seek', 'volume', 'loop', 'mute']);

/** A VideoCommand from a message, or null when it is none. */
export function parseVideoCommand(payload) {
  if (!isObject(payload) || !VIDEO_TYPES.has(payload.type)) return null;
  switch (payload.type) {
    case 'seek':
    case 'volume': {
      const v = Number(payload.value);
      if (typeof payload.value !== 'number' || !Number.isFinite(v)) return null;
      return { type: payload.type, value: Math.max(0, Math.min(1, v)) };
    }
    case 'loop':
      return { type: 'loop', value: Boolean(payload.value) };
    case 'mute':
      return { type: 'mute', muted: Boolean(payload.muted) };
    case 'play':
    case 'pause':
      return { type: payload.type };
    default:
      return { type: 'toggle' };
  }
}

/** Payload of "output:ready". */
export function readyPayload(label) {
  return { label: String(label) };
}

/** Payload of "output:video-state": the state with the window's label added. */
export function videoStatePayload(label, state) {
  return { ...(isObject(state) ? state : {}), label: String(label) };
}

/**
 * The video report of an "output:video-state" event as the control window files it:
 * under the window the bridge says sent it; a `label` inside the payload is dropped,
 * since any page could write one. Null when the bridge names no sender.
 */
export function videoReportOf(sender, payload) {
  if (typeof sender !== 'string' || !sender) return null;
  const { label, ...state } = isObject(payload) ? payload : {};
  return { label: sender, state };
}
