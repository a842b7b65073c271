// The song of the editor benchmarks: 40 stanzas of 4 lines with chords each, a
// transliteration line in every third.
import { openTab, waitFor } from '../../tests/e2e/support.js';

export const STANZAS = 40;
const CHORDS = ['G', 'C', 'D', 'Em', 'Am', 'F#m', 'Bb', 'D/F#'];

export function longSong() {
  const stanzas = [];
  for (let s = 0; s < STANZAS; s++) {
    const lines = [s % 4 === 1 ? '#Chorus' : '#Verse'];
    for (let l = 0; l < 4; l++) lines.push(`[${CHORDS[(s + l) % 8]}]കർത്താവ് എന്റെ ഇടയൻ [${CHORDS[l]}]line ${s}.${l}`);
    if (s % 3 === 0) lines.push(`~ kartthaavu ente itayan ${s}`);
    stanzas.push(lines.join('\n'));
  }
  return stanzas.join('\n\n');
}

/** Adds the song (unless `added` before) and shows it in the Songs tab's slides, ready for its Edit button. */
export async function showLongSong(app, { added = false } = {}) {
  await openTab(app, 'songs', 30000);
  if (!added) await app.api('createSong', { title: 'Forty stanzas', lang: 'ml', body: longSong() });
  await app.script(`const box = document.getElementById('search');
    box.value = 'Forty stanzas'; box.dispatchEvent(new Event('input'));`);
  await waitFor('the long song listed', () => app.script(
    "return document.querySelector('#songs-body .row')?.textContent === 'Forty stanzas'"), 30000);
  await app.driver.findElement({ css: '#songs-body .row' }).click();
  await waitFor('the long song loaded', () => app.script(
    "return document.getElementById('slides-title').textContent === 'Forty stanzas'"), 30000);
}
