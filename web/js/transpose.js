// Per-song key changes, kept in the preferences under "transpose" as one object
// from song id to semitones (-5 to +6; no entry for no change). The stored song is
// never changed: the change only shapes how the song is loaded and printed.

import { getJson, setJson } from './prefs.js';

const PREF_KEY = 'transpose';
const MINUS = '\u2212';

// Any number of semitones, wrapped to the musically nearest change: -5 to +6.
export function wrapSemitones(semitones) {
  const r = ((Math.trunc(Number(semitones) || 0) % 12) + 12) % 12;
  return r > 6 ? r - 12 : r;
}

// A stored change counts only as a whole number of semitones in -5 to +6; anything
// else (2.5, "2", 40) is no change, so it can never make a song unloadable.
const isChange = (value) => Number.isInteger(value) && value >= -5 && value <= 6 && value !== 0;

export function allTransposes() {
  const all = getJson(PREF_KEY, {});
  if (!all || typeof all !== 'object' || Array.isArray(all)) return {};
  return Object.fromEntries(Object.entries(all).filter(([, value]) => isChange(value)));
}

export function getTranspose(songId) {
  const all = allTransposes();
  return Object.hasOwn(all, songId) ? all[songId] : 0;
}

export function setTranspose(songId, semitones) {
  const value = wrapSemitones(semitones);
  const all = { ...allTransposes() };
  if (value === 0) delete all[songId];
  else all[songId] = value;
  // A refused write leaves the old change in force; report what is stored.
  return setJson(PREF_KEY, all) ? value : getTranspose(songId);
}

export function songOptions(store, songId) {
  return { maxLines: store.get().display?.maxLines ?? 0, transpose: getTranspose(songId) };
}

export function shiftText(n) {
  if (n > 0) return `+${n}`;
  if (n < 0) return `${MINUS}${-n}`;
  return '';
}

// What the key control's label says for a song shown with change n.
export function describeKey(song, n) {
  const original = song?.original_key || null;
  const key = song?.key || null;
  if (!n) {
    return { label: original ? `Key ${original}` : 'Original key', tooltip: 'The original key' };
  }
  const shift = shiftText(n);
  return {
    label: original && key ? `${original} \u2192 ${key}` : `${shift} semitones`,
    tooltip: `${shift} from the original. Click to go back.`,
  };
}
