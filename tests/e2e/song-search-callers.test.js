// Song searches from several views at once, in the real program with the seed
// library: a view's search is stopped only by a newer search of the same view,
// so two views searching together both get their answers, and a burst of typing
// in one view shows only its newest answer, with no error on the page or in the log.
import fs from 'node:fs';
import path from 'node:path';
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Key } from 'selenium-webdriver';
import { launch, stopAll } from './harness.js';
import { activateControlWindow, keys, reloadControlPage, uiErrors, waitFor } from './support.js';
import { openSongsTab, slideTitle, songTitles } from './songs-support.js';
import { addFromMenu, dialogError, openEventsTab } from './events-support.js';

let app;
before(async () => { app = await launch(); });
after(async () => {
  if (app) await app.stop();
  await stopAll();
});

const logLines = () => fs.readFileSync(path.join(app.appDir, 'logs', 'vesperlumen.log'), 'utf8').split('\n');
const problems = () => logLines().filter((line) => / (ERROR|UI-ERROR) /.test(line) || line.includes('Search cancelled'));

// Keys as fast as xdotool sends them: every key is a search, most of them
// overtaken before they answer.
const burst = (text) => app.x11('xdotool', ['type', '--delay', '1', text]);

// Each round the Songs tab, a song picker and a caller that names no view search at once.
test('the Songs tab and a song picker searching at once both get their answers', async () => {
  const outcomes = await app.driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    import('app://localhost/js/api.js').then(async (api) => {
      const out = [];
      for (let round = 0; round < 40; round++) {
        const answers = await Promise.allSettled([
          api.searchSongs('morning', null, 'songs'),
          api.searchSongs('lanterns', null, 'song-picker-1'),
          api.searchSongs('', null),
        ]);
        out.push(answers.map((r) => (r.status === 'fulfilled' ? r.value.length : String(r.reason))));
      }
      done(out);
    }, (e) => done(String(e)));`);
  assert.ok(Array.isArray(outcomes), String(outcomes));
  const failed = outcomes.filter(([a, b, c]) => typeof a !== 'number' || typeof b !== 'number' || typeof c !== 'number');
  assert.deepEqual(failed, [], 'every search answered');
  assert.ok(outcomes.every(([morning, lanterns]) => morning >= 1 && lanterns >= 1));
  assert.deepEqual(problems(), []);
});

test('a burst of typing shows only the newest answer, with no error shown or logged', async () => {
  await openSongsTab(app);
  await activateControlWindow(app);
  // The keyboard in the emptied search box, as the other Songs tab tests leave it.
  await app.script(`const box = document.getElementById('search');
    box.focus(); box.value = ''; box.dispatchEvent(new Event('input'));`);
  burst('lanterns on the water');
  await waitFor('every key typed', async () => (await app.script(
    "return document.getElementById('search').value")) === 'lanterns on the water');
  await waitFor('only the newest hit', async () => {
    const titles = await songTitles(app);
    return titles.length === 1 && titles[0] === 'Lanterns on the Water';
  });

  // The song picker of the Events tab, typed into as fast.
  await app.api('createEvent', { name: 'Sunday' });
  await reloadControlPage(app, '#events-list-body .listbox');
  await openEventsTab(app);
  await activateControlWindow(app);
  await addFromMenu(app, 'Song', 'Add song');
  burst('morning light');
  await waitFor('every key typed', async () => (await app.script(
    "return document.getElementById('song-picker-search').value")) === 'morning light');
  await waitFor('the picker shows the newest hit', () => app.script(
    "return [...document.querySelectorAll('.modal .row')].map((r) => r.textContent).join() === 'Morning Light'"));
  assert.ok(!(await dialogError(app)), 'the picker shows no error');
  assert.deepEqual(await uiErrors(app), []);
  assert.deepEqual(problems(), []);
});

// The Songs tab shows the first hits of a search before the rest have come: the
// whole answer still takes their place, with its count, and the best match
// picked from the box meanwhile stays picked.
test('a search with more hits than come first lists them all with their count; the match picked early stays picked', async () => {
  await app.driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
    import('app://localhost/js/api.js').then(async (api) => {
      for (let i = 0; i < 180; i++) {
        await api.createSong({ title: 'Harbour Bell ' + String(i).padStart(3, '0'), lang: 'en', body: 'harbourbell ' + 'ring '.repeat(i % 9) });
      }
    }).then(() => done(), (e) => done(String(e)));`);
  const want = await app.api('searchSongs', 'harbourbell', null);
  assert.equal(want.length, 180);
  await openSongsTab(app);
  await activateControlWindow(app);
  await app.script(`const box = document.getElementById('search');
    box.focus(); box.value = ''; box.dispatchEvent(new Event('input'));`);
  await keys(app, 'harbourbell', Key.ARROW_DOWN);
  await waitFor('the count of the whole answer', () => app.script(
    "return document.getElementById('songs-count').textContent === '180'"));
  await waitFor('the best match loaded', async () => (await slideTitle(app)) === want[0].title);
  assert.deepEqual(await app.script(`const row = document.querySelector('#songs-body .row[aria-selected="true"]');
    return row ? [row.dataset.index, row.textContent, document.activeElement === row.closest('.listbox')] : null;`),
  ['0', want[0].title, true]);
  // The last hit is in the list: End reaches it.
  await keys(app, Key.END);
  await waitFor('the last hit picked', async () => (await slideTitle(app)) === want[179].title);
  assert.equal(await app.script("return document.querySelector('#songs-body .row[data-index=\"179\"]')?.textContent"), want[179].title);
  assert.deepEqual(await uiErrors(app), []);
  assert.deepEqual(problems(), []);
});
