// Operator preferences in the web view's local storage. No call here throws:
// storage may be missing, full or refuse writes, and the program then runs on its defaults.

function storage() {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null; // reading the property itself throws where storage is disabled
  }
}

export function getPref(key, fallback = null) {
  try {
    const value = storage()?.getItem(key);
    return value == null ? fallback : value;
  } catch {
    return fallback;
  }
}

export function setPref(key, value) {
  const store = storage();
  if (!store) return false;
  try {
    store.setItem(key, String(value));
    return true;
  } catch {
    return false;
  }
}

export function removePref(key) {
  try {
    storage()?.removeItem(key);
  } catch {
    // nothing to do: the key stays, and its reader copes with whatever it holds
  }
}

export function getJson(key, fallback = null) {
  const text = getPref(key, null);
  if (text == null) return fallback;
  try {
    const value = JSON.parse(text);
    return value === null ? fallback : value;
  } catch {
    return fallback;
  }
}

export function setJson(key, value) {
  let text;
  try {
    text = JSON.stringify(value);
  } catch {
    return false; // a cycle or a BigInt cannot be stored
  }
  return text === undefined ? false : setPref(key, text);
}

// "1"/"0" switches: only the value that differs from the default counts.
export function getFlag(key, defaultOn) {
  const text = getPref(key, null);
  return defaultOn ? text !== '0' : text === '1';
}

export function setFlag(key, on) {
  return setPref(key, on ? '1' : '0');
}

// A pane size, or null when the saved text is not a usable (non-zero) number.
export function getSize(key) {
  const text = getPref(key, null);
  if (text == null || text.trim() === '') return null;
  const n = Number(text);
  return Number.isFinite(n) && n !== 0 ? n : null;
}

// The keys that Reset settings removes, in the order it removes them.
export const PREFERENCE_KEYS = [
  'display', 'autoLive', 'showChords', 'settingsOpen', 'timerOpen',
  'w-list', 'w-slides', 'w-props', 'h-events', 'lastEvent', 'customLangs', 'fontLangs',
  'updateCheck', 'lastUpdateCheck', 'updateInfo', 'theme',
];
