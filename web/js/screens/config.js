// Per-screen settings and the choices of the screen manager that need no
// window: screen keys and labels, stored settings, which screens a start opens
// and the aspect of the output. Pure apart from the preference read and write.
import { getJson, setJson } from '../prefs.js';

export const SCREENS_KEY = 'screens';
export const STREAM_KEY = 'stream';
export const STREAM_LABEL = 'out-stream';
export const STREAM_ASPECT = 16 / 9;

export const DEFAULT_CONFIG = Object.freeze({
  on: false,
  themeId: null,
  bgMode: 'follow',
  bgColor: '#000000',
  shows: 'live',
});

const HEX = /^#[0-9a-f]{6}$/;
const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

// Name, position and size: a display keeps its settings when the list changes order.
export const screenKey = (m) => `${m.name}|${m.x},${m.y}|${m.width}x${m.height}`;
export const monitorLabel = (m) => `out-${m.index}`;

// The same rule as the back end's: "out-stream", or "out-" and ASCII digits.
export const isOutputLabel = (label) => typeof label === 'string'
  && (label === STREAM_LABEL || /^out-[0-9]+$/.test(label));

// A field of a stored setting counts only when it has its type: a hand-edited or
// older value never reaches the output as something it cannot draw.
function validField(key, value) {
  switch (key) {
    case 'on': return typeof value === 'boolean';
    case 'themeId': return value === null || Number.isInteger(value);
    case 'bgMode': return value === 'follow' || value === 'color';
    case 'bgColor': return typeof value === 'string' && HEX.test(value);
    case 'shows': return value === 'live' || value === 'info';
    default: return false;
  }
}

/** The settings of one screen key with the defaults filled in. */
export function configFor(configs, key) {
  const stored = isObject(configs) && isObject(configs[key]) ? configs[key] : {};
  const out = { ...DEFAULT_CONFIG };
  for (const field of Object.keys(DEFAULT_CONFIG)) {
    if (validField(field, stored[field])) out[field] = stored[field];
  }
  return out;
}

/** The map with one screen's settings changed; only fields that differ from the defaults are kept. */
export function withChange(configs, key, patch) {
  const next = { ...configFor(configs, key), ...patch };
  const entry = {};
  for (const field of Object.keys(DEFAULT_CONFIG)) {
    if (validField(field, next[field]) && next[field] !== DEFAULT_CONFIG[field]) entry[field] = next[field];
  }
  const out = { ...(isObject(configs) ? configs : {}) };
  if (Object.keys(entry).length) out[key] = entry;
  else delete out[key];
  return out;
}

/** The map with every screen theme that `keep` (id) refuses set back to "follow"; the same map when none is. */
export function withoutThemes(configs, keep) {
  let out = configs;
  for (const key of Object.keys(isObject(configs) ? configs : {})) {
    const id = configFor(configs, key).themeId;
    if (id !== null && !keep(id)) out = withChange(out, key, { themeId: null });
  }
  return out;
}

export function loadConfigs() {
  const stored = getJson(SCREENS_KEY, {});
  return isObject(stored) ? stored : {};
}

export function saveConfigs(configs) {
  setJson(SCREENS_KEY, configs); // a refused write is ignored: the settings still hold for this run
}

/**
 * What a start opens: the marked screens (monitors in list order, then the
 * stream window), or, with none marked, the first monitor that is not primary,
 * else the first monitor, which is then marked (`mark`). Null when nothing is
 * marked and there is no monitor. `coversControl`: that pick is the primary
 * monitor, the control window's own, which nobody chose to cover.
 */
export function screensToStart(monitors, configs) {
  const list = Array.isArray(monitors) ? monitors : [];
  const keys = [...list.map(screenKey), STREAM_KEY].filter((key) => configFor(configs, key).on);
  if (keys.length) return { keys, mark: null, coversControl: false };
  const pick = list.find((m) => !m.primary) ?? list[0];
  if (!pick) return null;
  const key = screenKey(pick);
  return { keys: [key], mark: key, coversControl: !!pick.primary };
}

/**
 * Width over height of the first open monitor output in list order; 16/9 when
 * only the stream window is open; null (leave it as it is) when nothing is open.
 */
export function outputAspectOf(monitors, openKeys) {
  const keys = new Set(openKeys);
  if (keys.size === 0) return null;
  for (const m of Array.isArray(monitors) ? monitors : []) {
    if (keys.has(screenKey(m)) && m.width > 0 && m.height > 0) return m.width / m.height;
  }
  return keys.has(STREAM_KEY) ? STREAM_ASPECT : null;
}

/**
 * What the operator is told when monitors of the list `before` are missing from
 * `after`, named as their cards were ("Screen 2 (HDMI-1) was disconnected.");
 * empty when none went.
 */
export function disconnectedText(before, after) {
  const now = new Set((Array.isArray(after) ? after : []).map(screenKey));
  const list = Array.isArray(before) ? before : [];
  return list
    .map((m, i) => (now.has(screenKey(m)) ? null : `Screen ${i + 1} (${m.name}) was disconnected.`))
    .filter(Boolean)
    .join(' ');
}
