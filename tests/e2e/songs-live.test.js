// Putting songs live from the keyboard as an operator does, with real key
// presses into the control window: Enter, Enter, Enter from the search box,
// stanza hotkeys of any script, "Lines per slide" changed while a song is live,
// and saved preferences that no longer read right.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { Key } from 'selenium-webdriver';
import { launch, stopAll } from './harness.js';
import { chooseIn } from './screens-support.js';
import { activateControlWindow, keys, pressKeys, reloadControlPage, typeText, waitFor } from './support.js';
import {
  liveRow, openSongsTab, previewLines, search, slideTitle, waitLive, waitOnlyHit,
} from './songs-support.js';

after(stopAll);

const focusedId = (app) => app.script(`const a = document.activeElement;
  return a?.id || a?.closest('[id]')?.id || null;`);
const inSlideList = (app) => app.script(
  "return !!document.activeElement?.closest('#slides-body')");

async function putMorningLightLive(app) {
  await search(app, 'morn');
  await waitOnlyHit(app, 'Morning Light');
  await keys(app, Key.ARROW_DOWN, Key.ARROW_DOWN); // the one hit, picked
  await waitFor('the song', async () => (await slideTitle(app)) === 'Morning Light');
  await keys(app, Key.ENTER, Key.ENTER);
  await waitLive(app, 0, 'Morning light is on the hill,');
}

async function searchByKeys(app, text) {
  pressKeys(app, 'ctrl+f');
  await waitFor('the search box focused', async () => (await focusedId(app)) === 'search');
  typeText(app, text);
}

test('Enter or Down from the search box picks the best match, so Enter, Enter, Enter puts it live', async () => {
  const app = await launch();
  try {
    await openSongsTab(app);
    await activateControlWindow(app);
    await searchByKeys(app, 'morning');
    await waitOnlyHit(app, 'Morning Light');
    pressKeys(app, 'Return', 'Return', 'Return');
    await waitLive(app, 0, 'Morning light is on the hill,');
    assert.equal(await inSlideList(app), true);

    // Down does the same; the song shown is the one the search found.
    await searchByKeys(app, 'table');
    await waitOnlyHit(app, 'Small Table, Open Door');
    pressKeys(app, 'Down', 'Return', 'Return');
    await waitLive(app, 0, "There's a small table set by the door,");
    assert.equal(await slideTitle(app), 'Small Table, Open Door');
  } finally {
    await app.stop();
  }
});

test('stanza hotkeys that are not a to z or 0 to 9 put their slide live', async () => {
  const app = await launch();
  try {
    await app.api('createSong', {
      title: 'Hotkey Song',
      lang: 'en',
      body: '#Verse 1\nfirst words\n\n#Refrain @\u00e4\nsecond words\n\n#Bridge @\u0d15\nthird words\n\n#Tag @7\nfourth words',
    });
    await openSongsTab(app);
    await activateControlWindow(app);
    await searchByKeys(app, 'hotkey');
    await waitOnlyHit(app, 'Hotkey Song');
    pressKeys(app, 'Down', 'Down'); // the one hit, picked
    await waitFor('the song', async () => (await slideTitle(app)) === 'Hotkey Song');
    pressKeys(app, 'Return', 'Return');
    await waitLive(app, 0, 'first words');
    assert.deepEqual(await app.script(
      "return [...document.querySelectorAll('#slides-body .row .key')].map((k) => k.textContent)"),
    ['[1]', '[\u00e4]', '[\u0d15]', '[7]']);

    typeText(app, '\u0d15');
    await waitLive(app, 2, 'third words');
    typeText(app, '\u00e4');
    await waitLive(app, 1, 'second words');
    pressKeys(app, '7');
    await waitLive(app, 3, 'fourth words');
    pressKeys(app, '1');
    await waitLive(app, 0, 'first words');
    // Shift that turns the letter into a capital is no hotkey.
    pressKeys(app, 'shift+adiaeresis');
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(await liveRow(app), 0);
  } finally {
    await app.stop();
  }
});

test('"Lines per slide" changed while a song is live keeps the same words live and steps on from them', async () => {
  const app = await launch();
  try {
    await openSongsTab(app);
    await putMorningLightLive(app);
    await keys(app, Key.ARROW_RIGHT);
    await waitLive(app, 1, 'Sing, my heart, sing,');

    await app.script("document.querySelector('#panes .settings-toggle').click()");
    await chooseIn(app, '#panes .display-panel', 'Lines per slide', '2 lines');
    // Verse 1 is now slides 0 and 1; the chorus that was live begins slide 2.
    await waitFor('the chorus live, cut in two', async () => (await liveRow(app)) === 2
      && JSON.stringify(await previewLines(app)) === JSON.stringify(['Sing, my heart, sing,', 'the day is new.']));
    assert.equal(await app.script("return document.querySelectorAll('#slides-body .row').length"), 7);
    await keys(app, Key.ARROW_RIGHT);
    await waitFor('the second half of the chorus', async () => (await liveRow(app)) === 3
      && JSON.stringify(await previewLines(app)) === JSON.stringify(['Sing, my heart, sing,', 'all of it comes from you.']));

    // Back to whole stanzas: the half that was live lies in the chorus.
    await chooseIn(app, '#panes .display-panel', 'Lines per slide', 'All lines');
    await waitFor('the whole chorus live', async () => (await liveRow(app)) === 1
      && (await previewLines(app)).length === 4);
    await keys(app, Key.ARROW_RIGHT);
    await waitLive(app, 2, 'Noon is bright upon the road,');
  } finally {
    await app.stop();
  }
});

test('saved preferences of the wrong type read as their defaults, so songs still load', async () => {
  const app = await launch();
  try {
    const song = (await app.api('searchSongs', 'Morning Light', null))[0];
    await reloadControlPage(app, '#songs-body .listbox', {
      before: `localStorage.setItem('display', JSON.stringify({ maxLines: 'abc', translit: 7, bgTransitionMs: 'slow' }));
        localStorage.setItem('transpose', JSON.stringify({ [arguments[0]]: 2.5 }));`,
      args: [song.id],
    });
    await openSongsTab(app);
    await putMorningLightLive(app);
    assert.equal(await app.script("return document.querySelectorAll('#slides-body .row').length"), 4);
    assert.equal(await app.script("return document.querySelector('#transpose-slot-songs .transpose-label').textContent"),
      'Key G');
    await app.script("document.querySelector('#panes .settings-toggle').click()");
    assert.deepEqual(await app.script(`return [...document.querySelectorAll('#panes .display-panel .setting-row')]
      .filter((r) => ['Transliteration', 'Lines per slide'].includes(r.querySelector('.setting-label').textContent))
      .map((r) => r.querySelector('.select-text').textContent)`), ['Original only', 'All lines']);
  } finally {
    await app.stop();
  }
});
