// The Songs tab in the real program with the seed library: find a song, put it
// live (preview and stream window), step, jump by hotkey, change its key, filter by
// language, see the Latin reading of a Malayalam song, and survive a failed load.
import fs from 'node:fs';
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { By, Key } from 'selenium-webdriver';
import { launch, stopAll } from './harness.js';
import { keys, reloadControlPage, scriptIn, switchToLabel, waitFor } from './support.js';
import {
  liveRow, openSongsTab, previewLines, search, slideTitle, songTitles, waitLive, waitOnlyHit,
} from './songs-support.js';

after(stopAll);

async function pickSong(app, query, title) {
  await search(app, query);
  await waitOnlyHit(app, title);
  await keys(app, Key.ARROW_DOWN); // search box -> song list, its first row picked, which loads the song
  await waitFor(`${title} loaded`, async () => (await slideTitle(app)) === title);
}

test('find a song, put it live, step, jump by hotkey and change its key', async () => {
  const app = await launch();
  try {
    await openSongsTab(app);
    await pickSong(app, 'morn', 'Morning Light');
    assert.equal(await liveRow(app), -1, 'loading a song puts nothing live');

    await keys(app, Key.ENTER); // song list -> slide list
    await keys(app, Key.ENTER); // the selected first slide goes live
    await waitLive(app, 0, 'Morning light is on the hill,');

    await keys(app, Key.ARROW_RIGHT);
    await waitLive(app, 1, 'Sing, my heart, sing,');
    await keys(app, Key.ARROW_LEFT);
    await keys(app, Key.ARROW_LEFT); // stepping stops at the first slide
    await waitLive(app, 0, 'Morning light is on the hill,');

    await keys(app, 'x'); // "#Bridge @x"
    await waitLive(app, 3, 'Slow the river, slow the rain,');
    await keys(app, 'c');
    await waitLive(app, 1, 'Sing, my heart, sing,');

    // Chords on, then +2: G becomes A in the slide list; the stored song is unchanged.
    await app.script("document.getElementById('btn-chords').click()");
    const chords = () => app.script(
      "return [...document.querySelectorAll('#slides-body .row')][0].querySelector('.chord').textContent");
    await waitFor('chords drawn', async () => (await chords()) === 'G');
    const label = () => app.script("return document.querySelector('#transpose-slot-songs .transpose-label').textContent");
    assert.equal(await label(), 'Key G');
    await app.script("document.querySelector('#transpose-slot-songs .seg-btn:last-child').click()");
    await app.script("document.querySelector('#transpose-slot-songs .seg-btn:last-child').click()");
    await waitFor('chords transposed', async () => (await chords()) === 'A' && (await label()) === 'G \u2192 A');
    const stored = await app.script("return JSON.parse(localStorage.getItem('transpose'))");
    const song = (await app.api('searchSongs', 'Morning Light', null))[0];
    assert.deepEqual(stored, { [song.id]: 2 });

    // Back to the original with the label button.
    await app.script("document.querySelector('#transpose-slot-songs .transpose-label').click()");
    await waitFor('original key', async () => (await chords()) === 'G' && (await label()) === 'Key G');
    assert.equal(await app.script("return localStorage.getItem('transpose')"), '{}');

    // Another song chosen while the chorus is live: the output stays until a step.
    await pickSong(app, 'table', 'Small Table, Open Door');
    assert.equal((await previewLines(app))[0], 'Sing, my heart, sing,');
    await keys(app, Key.ARROW_RIGHT); // its selected first slide, not its second
    await waitLive(app, 0, "There's a small table set by the door,");
  } finally {
    await app.stop();
  }
});

test('a Malayalam song shows its Latin reading when transliteration is on', async () => {
  const app = await launch();
  try {
    await reloadControlPage(app, '#songs-body .listbox',
      { before: "localStorage.setItem('display', JSON.stringify({ translit: 'both' }));" });
    await openSongsTab(app);
    // The language filter: its options are the library's languages by English name.
    await app.driver.findElement(By.id('lang-select')).click();
    const options = await app.script("return [...document.querySelectorAll('.select-popup .row')].map((r) => r.textContent)");
    assert.deepEqual(options, ['All languages', 'English', 'Malayalam', 'Tamil']);
    await app.driver.findElement(By.css('.select-popup .row[data-index="2"]')).click();
    await waitFor('Malayalam songs only', async () => (await songTitles(app)).length === 2);
    await pickSong(app, 'പുലരി', 'പുലരി വെളിച്ചം');
    const latin = await app.script(
      "return [...document.querySelectorAll('#slides-body .row')][0].querySelectorAll('.line.tl')[0]?.textContent");
    assert.equal(latin, 'pulari veliccham vannu');
    await keys(app, Key.ENTER);
    await keys(app, Key.ENTER);
    await waitFor('the Latin line live', async () => (await previewLines(app, '.layer-translit .line'))[0] === 'pulari veliccham vannu');
    assert.equal((await previewLines(app))[0], 'പുലരി വെളിച്ചം വന്നു');
  } finally {
    await app.stop();
  }
});

test('a song that cannot be loaded leaves no slides of the previous song behind', async () => {
  const app = await launch();
  try {
    await openSongsTab(app);
    await pickSong(app, 'morn', 'Morning Light');
    await search(app, '');
    await waitFor('all songs listed', async () => (await songTitles(app)).includes('Lanterns on the Water'));
    // The song goes away behind the list's back, so its row is still there to pick.
    const id = (await app.api('searchSongs', 'Lanterns', null))[0].id;
    await app.api('deleteSong', id);
    const at = (await songTitles(app)).indexOf('Lanterns on the Water');
    await app.driver.findElement(By.css(`#songs-body .row[data-index="${at}"]`)).click();
    await waitFor('the failure shown in the slide pane', async () => /Query returned no rows/.test(
      await app.script("return document.querySelector('#slides-body .listbox-empty')?.textContent ?? ''")));
    assert.equal(await slideTitle(app), 'Slides');
    assert.equal(await app.script("return document.querySelectorAll('#slides-body .row').length"), 0);
    assert.equal(await app.script("return document.getElementById('btn-song-edit').disabled"), true);
    // Enter twice (to the slide list, then "make live") must not show Morning Light.
    await keys(app, Key.ENTER);
    await keys(app, Key.ENTER);
    await keys(app, Key.ARROW_RIGHT);
    assert.deepEqual(await previewLines(app), []);
  } finally {
    await app.stop();
  }
});

test('the live slide reaches the stream window and follows the keys', async () => {
  const app = await launch();
  try {
    const main = await app.driver.getWindowHandle();
    await app.call('open_stream_window');
    const stream = await switchToLabel(app, 'out-stream');
    const streamLines = () => scriptIn(app, stream, main,
      "return [...document.querySelectorAll('.layer-lyrics .line')].map((l) => l.textContent)");
    await app.driver.switchTo().window(main);
    await openSongsTab(app);
    await pickSong(app, 'morn', 'Morning Light');
    await keys(app, Key.ENTER);
    await keys(app, Key.ENTER);
    await waitFor('the first slide on the stream window',
      async () => (await streamLines())[0] === 'Morning light is on the hill,');
    await keys(app, Key.ARROW_RIGHT);
    await waitFor('the chorus on the stream window', async () => (await streamLines())[0] === 'Sing, my heart, sing,');
    await keys(app, 'x');
    await waitFor('the bridge on the stream window',
      async () => (await streamLines())[0] === 'Slow the river, slow the rain,');
  } finally {
    await app.stop();
  }
});

test('typing quickly shows only the answer to the last text', async () => {
  const app = await launch();
  try {
    await openSongsTab(app);
    await waitFor('the whole library listed', async () => (await songTitles(app)).length === 7);
    // Each keystroke searches again; answers to the shorter texts must not win.
    await search(app, 'lanterns');
    await waitFor('one hit', async () => {
      const titles = await songTitles(app);
      return titles.length === 1 && titles[0] === 'Lanterns on the Water';
    });
    await new Promise((r) => setTimeout(r, 300));
    assert.deepEqual(await songTitles(app), ['Lanterns on the Water']);
    assert.equal(await app.script("return document.getElementById('songs-count').textContent"), '1');

    await keys(app, Key.BACK_SPACE, Key.BACK_SPACE, Key.BACK_SPACE, Key.BACK_SPACE, Key.BACK_SPACE, Key.BACK_SPACE,
      Key.BACK_SPACE, Key.BACK_SPACE, 'zzqx');
    await waitFor('no hits', async () => (await songTitles(app)).length === 0);
    await new Promise((r) => setTimeout(r, 300));
    assert.deepEqual(await songTitles(app), []);
  } finally {
    await app.stop();
  }
});

// The box holds no more than the back end reads of a search (kMaxQueryChars), so
// a long paste is searched, quickly, by what the operator can see.
test('the search box holds what a search reads, and long text still finds songs', async () => {
  const header = fs.readFileSync(new URL('../../src/lyrics/fts_query.h', import.meta.url), 'utf8');
  const bound = Number(/kMaxQueryChars = (\d+);/.exec(header)[1]);
  const app = await launch();
  try {
    await openSongsTab(app);
    assert.equal(await app.script("return document.getElementById('search').maxLength"), bound);
    await search(app, `lanterns ${'x'.repeat(bound)}`);
    assert.equal(await app.script("return document.getElementById('search').value.length"), bound);
    await search(app, `${'lanterns '.repeat(40)}`);
    await waitFor('the song found by the first words', async () => {
      const titles = await songTitles(app);
      return titles.length === 1 && titles[0] === 'Lanterns on the Water';
    });
  } finally {
    await app.stop();
  }
});
