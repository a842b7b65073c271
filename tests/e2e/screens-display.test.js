// The display-settings panels of the Live panes: a choice made in one is saved
// as its value and shows in every other; the Events panel edits the selected
// run-sheet item and stays disabled while none is selected.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, stopAll } from './harness.js';
import { waitFor } from './support.js';
import { chooseIn } from './screens-support.js';

after(stopAll);

const rowsOf = (app, scope) => app.script(`
  return [...document.querySelectorAll(arguments[0] + ' .setting-row')].filter((r) => !r.hidden).map((r) => [
    r.querySelector('.setting-label').textContent,
    (r.querySelector('.select-text') ?? r.querySelector('.bg-text'))?.textContent ?? null,
    !!r.querySelector('.select-btn:disabled, .bg-button:disabled'),
  ]);`, scope);

test('display settings: saved as values, followed by every panel; the item rows wait for an item', async () => {
  const app = await launch();
  try {
    await app.script("document.getElementById('tab-songs').click()");
    await waitFor('the panels', () => app.script("return document.querySelectorAll('.display-panel').length >= 2"));
    await app.script("document.querySelector('#panes .settings-toggle').click()");
    const songs = '#panes .display-panel';
    await chooseIn(app, songs, 'Lines per slide', '6 lines');
    await chooseIn(app, songs, 'Transliteration', 'Original + Latin');
    const stored = JSON.parse(await app.script("return localStorage.getItem('display')"));
    assert.equal(stored.maxLines, 6);
    assert.equal(stored.translit, 'both');
    assert.equal(stored.bgTransitionMs, 400, 'the whole object is saved');

    const events = await rowsOf(app, '#events-panes .display-panel');
    const byLabel = Object.fromEntries(events.map(([label, ...rest]) => [label, rest]));
    assert.deepEqual(byLabel['Lines per slide'], ['6 lines', false]);
    assert.deepEqual(byLabel.Transliteration, ['Original + Latin', false]);
    // No run-sheet item is selected: its rows are there but cannot be used.
    assert.deepEqual(byLabel['Item background'], ['Select an item', true]);
    assert.deepEqual(byLabel['Item transition'], ['Same as theme', true]);
    assert.equal(await app.script(`return [...document.querySelectorAll('#events-panes .display-panel .color-control button')]
      .every((b) => b.disabled)`), true);
    assert.deepEqual((await rowsOf(app, songs))[0].slice(0, 2), ['Background', 'Colour #000000']);
  } finally {
    await app.stop();
  }
});
