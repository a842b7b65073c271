// The desktop host's page object (window.vesperlumen) seen from the pages: events,
// native dialogs, media addresses, the window's label, and what makes a window
// feel like a program rather than a web page. js/api re-exports the bridge parts.
//
// Events the host itself sends to the control window: "menu:new-song" and
// "menu:new-event" (payload null); for files dragged onto it "drag:enter"
// ({paths}), "drag:leave" (null) and "drag:drop" ({paths}); "app:close-requested"
// (null) when the window is closed while an output window is open.
import { getPref, removePref, setPref } from './prefs.js';

const host = () => {
  const h = globalThis.vesperlumen;
  if (!h) throw 'The desktop host is not available';
  return h;
};

// Calls a command by name; resolves with its JSON value, rejects with its message.
export function invoke(name, args) {
  try {
    return host().invoke(name, args);
  } catch (e) {
    return Promise.reject(e);
  }
}

// Raw-bytes call: the body is the byte array itself, with request headers.
export function invokeBytes(name, bytes, headers) {
  try {
    return host().invoke(name, bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes), { headers });
  } catch (e) {
    return Promise.reject(e);
  }
}

function guarded(fn) {
  try {
    return fn();
  } catch (e) {
    return Promise.reject(e);
  }
}

// The label of this window ("main", "out-0", "out-stream", "id-0", ...).
export function windowLabel() {
  return globalThis.vesperlumen?.label ?? '';
}

// True in a page loaded behind its window's shown page to take its place.
export function isSuccessorPage() {
  return globalThis.vesperlumen?.successor === true;
}

// An output page asks for a fresh copy of itself (in a new web process), loaded
// behind it, and leaves it `handover` (JSON-able); the copy reads it with
// readHandover(), calls finishRenewal(true) once it shows what this page shows,
// and then takes its place, or finishRenewal(false) to go.
export function renewPage(handover = null) {
  return guarded(() => host().renewPage(handover));
}

export function readHandover() {
  return guarded(() => host().handover());
}

export function finishRenewal(ready) {
  return guarded(() => host().finishRenewal(ready));
}

// To every window that listens.
export function emit(name, payload) {
  return guarded(() => host().emit(name, payload));
}

// To the one window with that label.
export function emitTo(label, name, payload) {
  return guarded(() => host().emitTo(label, name, payload));
}

// handler({event, id, payload, sender}): sender is the label of the window that
// emitted it (null for the back end's events); resolves to the function that stops listening.
export function listen(name, handler) {
  return guarded(() => host().listen(name, handler));
}

// options: {title, defaultPath, multiple, directory, filters: [{name, extensions}]}.
// Resolves to a path, a list of paths when `multiple` is set, or null when cancelled.
export function chooseFiles(options = {}) {
  return guarded(() => host().openDialog(options));
}

// options: {title, defaultPath, filters}. Resolves to the chosen path or null.
// No extension is added: callers append one when it is missing.
export function chooseSavePath(options = {}) {
  return guarded(() => host().saveDialog(options));
}

// For a path the save dialog answered without the extension: resolves to the
// path with "." and the extension added, once the operator agreed to replace a
// file of that name (the dialog only asked about the name it was given), or null.
export function savePathWithExtension(path, extension) {
  return guarded(() => host().addExtension(path, extension));
}

// Prints the page through the system print dialog (the control window only).
// Resolves true once printed, false when the operator cancelled.
export function printPage() {
  return guarded(() => host().print());
}

// Ends the program (the control window only; it asks the operator first).
export function quit() {
  return guarded(() => host().quit());
}

// Resolves to the file:// address of a file inside the media folder; rejects
// for any other path (the host checks the real path, links followed).
export function convertFileSrc(path) {
  return guarded(() => host().convertFileSrc(path));
}

// ---- Desktop feel ----

let feelInstalled = false;

const isTextField = (target) =>
  target instanceof Element &&
  (target.closest('textarea') ||
    target.closest('[contenteditable=""], [contenteditable="true"]') ||
    (target.closest('input') && !['button', 'checkbox', 'radio', 'range', 'color', 'file', 'submit', 'reset', 'image']
      .includes(target.closest('input').type)));

const ZOOM_KEYS = new Set(['+', '=', '-', '0']);

export function initDesktopFeel() {
  if (feelInstalled) return;
  feelInstalled = true;
  document.addEventListener('contextmenu', (e) => {
    if (!isTextField(e.target)) e.preventDefault();
  });
  document.addEventListener('dragstart', (e) => e.preventDefault());
  // A file dropped anywhere never navigates the page; drops reach the program
  // through the host's drag events.
  document.addEventListener('dragover', (e) => e.preventDefault());
  document.addEventListener('drop', (e) => e.preventDefault());
  document.addEventListener('wheel', (e) => {
    if (e.ctrlKey) e.preventDefault();
  }, { passive: false });
  document.addEventListener('click', (e) => {
    if (e.target instanceof Element && e.target.closest('a[href]')) e.preventDefault();
  });
  document.addEventListener('keydown', (e) => {
    if ((e.ctrlKey || e.metaKey) && ZOOM_KEYS.has(e.key)) e.preventDefault();
  });
}

// ---- Colour mode ----

const THEME_KEY = 'theme';
let darkQuery = null;

function systemDark() {
  try {
    darkQuery ??= globalThis.matchMedia?.('(prefers-color-scheme: dark)') ?? null;
    return Boolean(darkQuery?.matches);
  } catch {
    return false;
  }
}

// "light", "dark" or "system".
export function getThemePref() {
  const v = getPref(THEME_KEY);
  return v === 'light' || v === 'dark' ? v : 'system';
}

// The last choice of this window, so a change applies even when storage refuses it.
let chosen = null;

function applyTheme() {
  const pref = chosen === 'light' || chosen === 'dark' ? chosen : chosen === null ? getThemePref() : 'system';
  const mode = pref === 'system' ? (systemDark() ? 'dark' : 'light') : pref;
  document.documentElement.setAttribute('data-theme', mode);
}

export function setThemePref(pref) {
  if (pref === 'system') removePref(THEME_KEY);
  else setPref(THEME_KEY, pref);
  chosen = pref;
  applyTheme();
}

let themeInstalled = false;

export function initTheme() {
  applyTheme();
  if (themeInstalled) return;
  themeInstalled = true;
  systemDark();
  darkQuery?.addEventListener?.('change', applyTheme);
}
