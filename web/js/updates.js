// The update check seen from the control window: the automatic check once a day
// at start, the check the Settings dialog asks for, and the newer version
// remembered between starts. Nothing is installed; a newer version is only shown
// (the store's `update`, which the Settings button and dialog follow).
import * as api from './api.js';
import { getJson, getPref, setJson, setPref } from './prefs.js';

const DAY_MS = 86_400_000;

// Every check gets the next number; only the newest one started may write its
// answer, so a slow automatic check never overwrites what a later check found.
let newestCheck = 0;

export function autoCheckOn() {
  return getPref('updateCheck') !== '0';
}

export function setAutoCheck(on) {
  setPref('updateCheck', on ? '1' : '0');
}

// When the last check got an answer, in ms since 1970; 0 (never) when the stored
// text is no whole number or lies in the future.
export function lastCheckTime(now = Date.now()) {
  const text = getPref('lastUpdateCheck', '0');
  if (!/^[0-9]+$/.test(text)) return 0;
  const at = Number(text);
  return at > now ? 0 : at;
}

export function checkIsDue(now = Date.now()) {
  return now - lastCheckTime(now) > DAY_MS;
}

// Resolves with {state, info}: "newer" or "current" with the back end's record,
// "none" when the site has published nothing yet, "offline" for any failure,
// with the back end's `message` saying which (no answer, an error status, a
// redirect off the site, a file it could not read).
export async function checkForUpdates(store) {
  const number = ++newestCheck;
  let result;
  try {
    const info = await api.checkForUpdates();
    result = info ? { state: info.newer ? 'newer' : 'current', info } : { state: 'none' };
  } catch (error) {
    result = { state: 'offline', message: String(error?.message ?? error ?? '') };
  }
  if (number !== newestCheck) return result;
  if (result.state !== 'offline') setPref('lastUpdateCheck', String(Date.now()));
  if (result.state === 'newer') {
    setJson('updateInfo', result.info);
    store.set({ update: result.info });
  } else {
    setPref('updateInfo', '');
    store.set({ update: null });
  }
  return result;
}

// Called once at start: shows a remembered newer version at once, then checks in
// the background when the automatic check is on and a day has passed.
export async function startUpdates(store) {
  try {
    const version = await api.getAppVersion();
    // Read after the wait: a check that answered meanwhile has rewritten it.
    const saved = getJson('updateInfo', null);
    if (saved && typeof saved === 'object' && !Array.isArray(saved) && saved.current === version) {
      store.set({ update: saved });
    }
  } catch {
    // without the running version a remembered note cannot be trusted; the check still runs
  }
  if (autoCheckOn() && checkIsDue()) checkForUpdates(store);
}
