// The key control above a song's slides: down a semitone, the key shown (click to
// go back to the original), up a semitone. The change lives in the preferences;
// after each change the caller loads the song again and hands it to show().

import { button, el } from './form.js';
import { describeKey, getTranspose, setTranspose } from '../transpose.js';

export function createTransposeControl({ onChange } = {}) {
  let song = null;

  const root = el('span', 'seg transpose');
  root.setAttribute('role', 'group');
  root.setAttribute('aria-label', 'Key');
  root.hidden = true;

  const change = (next) => {
    if (!song) return;
    setTranspose(song.id, next(getTranspose(song.id)));
    paint();
    onChange?.(song.id);
  };

  const down = button('\u2212', 'seg-btn text', () => change((n) => n - 1), 'Down one semitone');
  down.setAttribute('aria-label', 'Down one semitone');
  const label = button('', 'seg-btn text transpose-label', () => {
    if (song && getTranspose(song.id) !== 0) change(() => 0);
  });
  const up = button('+', 'seg-btn text', () => change((n) => n + 1), 'Up one semitone');
  up.setAttribute('aria-label', 'Up one semitone');
  root.append(down, label, up);

  function paint() {
    if (!song) return;
    const { label: text, tooltip } = describeKey(song, getTranspose(song.id));
    label.textContent = text;
    label.title = tooltip;
    label.setAttribute('aria-label', tooltip);
  }

  function show(nextSong, hasChords = true) {
    song = nextSong || null;
    root.hidden = !song || !hasChords;
    paint();
  }

  return { el: root, show };
}
