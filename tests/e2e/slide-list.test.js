// How the Songs tab's slide list draws chords: a line of chords only (the seed's
// "Lanterns on the Water" intro) keeps each chord apart and on its line, and with
// "Original + Latin" each Latin reading stays beside its own lyric line.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { Key } from 'selenium-webdriver';
import { launch, stopAll } from './harness.js';
import { keys, reloadControlPage, waitFor } from './support.js';
import { openSongsTab, search, slideTitle, waitOnlyHit } from './songs-support.js';

after(stopAll);

async function showSong(app, query, title) {
  await search(app, query);
  await waitOnlyHit(app, title);
  await keys(app, Key.ARROW_DOWN, Key.ARROW_DOWN);
  await waitFor(`${title} loaded`, async () => (await slideTitle(app)) === title);
}

async function chordsOn(app) {
  await app.script("document.getElementById('btn-chords').click()");
  await waitFor('chords drawn', () => app.script("return !!document.querySelector('#slides-body .chord-line')"));
}

// The boxes of each chord cell of one chord line: its chord and its words.
const chordCells = (app, row, line) => app.script(`
  const [row, line] = arguments;
  const lineEl = document.querySelectorAll('#slides-body .row')[row].querySelectorAll('.chord-line')[line];
  // Where the chord's letters are drawn, not its box.
  const ink = (node) => {
    const range = document.createRange();
    range.selectNodeContents(node);
    return range.getBoundingClientRect();
  };
  return [...lineEl.querySelectorAll('.cw')].map((cell) => {
    const chord = ink(cell.querySelector('.chord'));
    return { chord: cell.querySelector('.chord').textContent, top: chord.top, left: chord.left, right: chord.right,
      wordsHeight: cell.querySelector('.ct').getBoundingClientRect().height };
  });`, row, line);

test('a line of chords only keeps each chord at its own width, all on one line', async () => {
  const app = await launch();
  try {
    await openSongsTab(app);
    await showSong(app, 'lanterns', 'Lanterns on the Water');
    await chordsOn(app);
    const intro = await chordCells(app, 0, 0);
    assert.deepEqual(intro.map((c) => c.chord), ['D', 'A/C#', 'Bm', 'G']);
    const words = await chordCells(app, 1, 0);
    for (const cell of intro) {
      assert.ok(Math.abs(cell.top - intro[0].top) < 1, `${cell.chord} on the line of the others: ${JSON.stringify(intro)}`);
      assert.ok(cell.wordsHeight >= words[0].wordsHeight - 1, `${cell.chord} keeps the height of a line of words`);
    }
    for (let i = 1; i < intro.length; i++) {
      assert.ok(intro[i].left >= intro[i - 1].right + 3,
        `${intro[i - 1].chord} and ${intro[i].chord} stand apart: ${JSON.stringify(intro)}`);
    }
    console.log('# screenshot of the slide list with chords:', await app.screenshot('slide-list-chords'));
  } finally {
    await app.stop();
  }
});

test('"Original + Latin" with chords puts each Latin reading beside its own lyric line', async () => {
  const app = await launch();
  try {
    await app.api('createSong', {
      title: 'Vilakku',
      lang: 'ml',
      body: '#Verse 1\n[D] [G] [A]\n[D]\u0d28\u0d40 \u0d0e\u0d7b [G]\u0d35\u0d46\u0d33\u0d3f\u0d1a\u0d4d\u0d1a\u0d02\n'
        + '[A]\u0d28\u0d40 \u0d0e\u0d7b [D]\u0d2c\u0d32\u0d02',
    });
    await reloadControlPage(app, '#songs-body .listbox',
      { before: "localStorage.setItem('display', JSON.stringify({ translit: 'both' }));" });
    await openSongsTab(app);
    await showSong(app, 'Vilakku', 'Vilakku');
    await chordsOn(app);
    const pairs = await app.script(`
      return [...document.querySelectorAll('#slides-body .row')[0].querySelectorAll('.pair')].map((pair) => {
        const left = pair.querySelector('.pair-l');
        const right = pair.querySelector('.pair-r .line');
        return {
          words: [...left.querySelectorAll('.ct')].map((c) => c.textContent).join('').trim(),
          latin: right?.textContent ?? null,
          level: right ? Math.abs(left.getBoundingClientRect().bottom - right.getBoundingClientRect().bottom) < 2 : null,
        };
      });`);
    assert.equal(pairs.length, 3, JSON.stringify(pairs));
    assert.deepEqual(pairs[0], { words: '', latin: null, level: null }, 'the chord-only line has no reading');
    assert.equal(pairs[1].words, '\u0d28\u0d40 \u0d0e\u0d7b \u0d35\u0d46\u0d33\u0d3f\u0d1a\u0d4d\u0d1a\u0d02');
    assert.match(pairs[1].latin, /^n.*l/);
    assert.equal(pairs[2].words, '\u0d28\u0d40 \u0d0e\u0d7b \u0d2c\u0d32\u0d02');
    assert.match(pairs[2].latin, /^n.*bala/);
    assert.ok(pairs[1].level && pairs[2].level, 'each reading level with its words');
    console.log('# screenshot of chords with Latin readings:', await app.screenshot('slide-list-latin-chords'));
  } finally {
    await app.stop();
  }
});
