// The Screens tab in the real program on one display: the cards, settings kept
// per screen, the toolbar's Output button opening the stream window, the live
// state reaching it with that screen's settings, and closing it from there; the
// only monitor is covered only once the operator says so.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { Key } from 'selenium-webdriver';
import { launch, stopAll } from './harness.js';
import { labelsOpen } from './output-support.js';
import {
  activateControlWindow, keys, pressKeys, sleep, switchToLabel, waitFor,
} from './support.js';
import { buttons, cards, choose, clickSwatch, emitFromPage, openScreensTab } from './screens-support.js';

after(stopAll);


// Puts the seed library's "Morning Light" live from the Songs tab.
async function putSongLive(app) {
  await app.script("document.getElementById('tab-songs').click()");
  await app.script(`const box = document.getElementById('search');
    box.focus(); box.value = ''; box.dispatchEvent(new Event('input'));`);
  await keys(app, 'morn');
  await waitFor('the hit', () => app.script(
    "return [...document.querySelectorAll('#songs-body .row')].map((r) => r.textContent).join() === 'Morning Light'"));
  await keys(app, Key.ARROW_DOWN);
  await keys(app, Key.ARROW_DOWN);
  await waitFor('the song', () => app.script("return document.getElementById('slides-title').textContent === 'Morning Light'"));
  await keys(app, Key.ENTER);
  await keys(app, Key.ENTER);
}

const STREAM_VIEW = `return {
  lines: [...document.querySelectorAll('.layer-lyrics .line')].map((l) => l.textContent),
  background: [...document.querySelectorAll('.stage-bg .bg-layer')].at(-1)?.style.background ?? null,
  black: document.getElementById('stage').classList.contains('hidden'),
};`;

test('the Output button opens the marked stream window with its settings, and closing it there resets the toolbar', async () => {
  const app = await launch();
  try {
    const main = await app.driver.getWindowHandle();
    await openScreensTab(app);
    await waitFor('the cards', async () => (await cards(app)).length === 2);
    let shown = await cards(app);
    assert.equal(shown[0].title, 'Screen 1');
    assert.match(shown[0].hint, / · 1920×1080$/);
    assert.deepEqual(shown[0].chips, ['Control display']);
    assert.deepEqual(shown[1], {
      key: 'stream', open: false, title: 'Stream window', hint: '1920×1080 window', chips: [],
      rows: { 'Use this window': 'No', Theme: 'Follow the live theme', Background: 'Follow the live background', Shows: 'The live slide' },
    });
    assert.deepEqual(await buttons(app), { output: 'false', start: false, stop: true, status: null });

    // Mark the stream window and give it a plain green background.
    await choose(app, 1, 'Use this window', 'Yes');
    await choose(app, 1, 'Background', 'Plain colour');
    await waitFor('the colour row', async () => 'Colour' in (await cards(app))[1].rows);
    assert.equal(await clickSwatch(app, 1, 'Chroma green'), true);
    assert.deepEqual(JSON.parse(await app.script("return localStorage.getItem('screens')")),
      { stream: { on: true, bgMode: 'color', bgColor: '#00b140' } });
    await sleep(500); // the X screen shows the page a moment after it changed
    console.log('# screenshot of the Screens tab:', await app.screenshot('screens-tab'));

    await putSongLive(app);
    await app.script("document.getElementById('btn-output').click()");
    const stream = await switchToLabel(app, 'out-stream');
    const view = await waitFor('the live slide on the stream window', async () => {
      const v = await app.script(STREAM_VIEW);
      return v.lines[0] === 'Morning light is on the hill,' ? v : null;
    });
    assert.equal(view.background, 'rgb(0, 177, 64)', 'the screen\'s own colour, not the live background');
    assert.equal(view.black, false);

    // Only the marked window opened (the monitor was not marked); the toolbar follows.
    await app.driver.switchTo().window(main);
    assert.deepEqual(await labelsOpen(app), ['main', 'out-stream']);
    assert.deepEqual(await buttons(app), { output: 'true', start: true, stop: false, status: null });
    await openScreensTab(app);
    shown = await cards(app);
    assert.equal(shown[1].open, true);
    assert.deepEqual(shown[1].chips, ['Presenting']);

    // Changes reach the open window at once: black from the toolbar, then the shows choice.
    await app.script("document.getElementById('btn-black').click()");
    await app.driver.switchTo().window(stream);
    await waitFor('black on the stream window', async () => (await app.script(STREAM_VIEW)).black);
    await app.driver.switchTo().window(main);
    await app.script("document.getElementById('btn-black').click()");
    await choose(app, 1, 'Shows', 'Clock, timer and info only');
    await app.driver.switchTo().window(stream);
    await waitFor('no slide text on the stream window', async () => {
      const v = await app.script(STREAM_VIEW);
      return !v.black && v.lines.length === 0;
    });

    // Only the back end reports a closed window: a page saying so changes nothing.
    await app.driver.switchTo().window(main);
    assert.equal(await emitFromPage(app, 'screen:closed', 'out-stream'), null);
    await sleep(400);
    assert.equal((await buttons(app)).output, 'true');

    // Delivered events name their sender as the bridge knows it, whatever the payload says;
    // the back end's own carry none.
    await app.driver.executeAsyncScript(`const done = arguments[0];
      window.__got = [];
      Promise.all(['output:video-state', 'screen:closed'].map((name) => window.vesperlumen.listen(name,
        (e) => window.__got.push({ name, sender: e.sender, payload: e.payload })))).then(() => done(null));`);
    await app.driver.switchTo().window(stream);
    assert.equal(await emitFromPage(app, 'output:video-state', { label: 'main', playing: false }), null);

    // Escape in the stream window ends the presentation; the control window follows.
    await keys(app, Key.ESCAPE).catch(() => {}); // the window goes while the key is answered
    await app.driver.switchTo().window(main);
    await waitFor('the toolbar to show nothing open', async () => (await buttons(app)).output === 'false');
    assert.deepEqual(await labelsOpen(app), ['main']);
    assert.deepEqual(await buttons(app), { output: 'false', start: false, stop: true, status: null });
    assert.equal((await cards(app))[1].open, false);
    assert.deepEqual(await app.script('return window.__got'), [
      { name: 'output:video-state', sender: 'out-stream', payload: { label: 'main', playing: false } },
      { name: 'screen:closed', sender: null, payload: 'out-stream' },
    ]);

    // An "output:ready" from a window that is not an output window is no window to adopt,
    // whatever label its payload names.
    assert.equal(await emitFromPage(app, 'output:ready', { label: 'out-stream' }), null);
    await sleep(400);
    assert.equal((await buttons(app)).output, 'false');
  } finally {
    await app.stop();
  }
});

// The question asked before the only monitor is covered, as text, or null while none is open.
const question = (app) => app.script(`const box = document.querySelector('.modal-backdrop .modal');
  return box ? { title: box.querySelector('.modal-title').textContent, text: box.querySelector('.modal-body').textContent,
    buttons: [...box.querySelectorAll('.modal-actions button')].map((b) => b.textContent),
    focused: document.activeElement?.textContent ?? null } : null;`);

test('one monitor: Output asks before covering the control window; the stream window opens instead', async () => {
  const app = await launch();
  try {
    await waitFor('the toolbar wired', () => app.script("return !!document.querySelector('.display-panel')"));
    await activateControlWindow(app);
    pressKeys(app, 'ctrl+o');
    const asked = await waitFor('the question', () => question(app));
    assert.deepEqual(asked, {
      title: 'Present on this screen?',
      text: 'No screen is connected apart from the one this window is on. A full-screen output there covers this '
        + 'window until you press Escape. The stream window shows the output in an ordinary window instead.',
      buttons: ['Cancel', 'Cover this screen', 'Open the stream window'],
      focused: 'Cancel',
    });
    assert.deepEqual(await labelsOpen(app), ['main'], 'nothing opened before the answer');
    pressKeys(app, 'Escape');
    await waitFor('the question gone', async () => (await question(app)) === null);
    await sleep(500);
    assert.deepEqual(await labelsOpen(app), ['main']);
    assert.equal(await app.script("return localStorage.getItem('screens')"), null, 'nothing marked');

    pressKeys(app, 'ctrl+o');
    await waitFor('the question again', () => question(app));
    pressKeys(app, 'Tab', 'Tab', 'Return'); // "Open the stream window"
    await waitFor('the stream window', async () => (await labelsOpen(app)).includes('out-stream'));
    assert.deepEqual(await labelsOpen(app), ['main', 'out-stream']);
    assert.deepEqual(JSON.parse(await app.script("return localStorage.getItem('screens')")), { stream: { on: true } });

    // The answer stands: the stream window is the marked screen from now on.
    await app.call('close_all_screens');
    await waitFor('all closed', async () => (await buttons(app)).output === 'false');
    await activateControlWindow(app);
    pressKeys(app, 'ctrl+o');
    await waitFor('the stream window again', async () => (await labelsOpen(app)).includes('out-stream'));
    assert.equal(await question(app), null);
  } finally {
    await app.stop();
  }
});

test('Identify; Start presenting with nothing marked covers the only monitor once the operator says so, No closes it; a window opened elsewhere is taken on', async () => {
  const app = await launch({ closeDelayMs: 20000 });  // the overlay stays long enough to be seen on a slow machine
  try {
    await openScreensTab(app);
    await waitFor('the cards', async () => (await cards(app)).length === 2);
    await app.script("document.getElementById('btn-screens-identify').click()");
    await waitFor('the overlay', async () => (await labelsOpen(app)).includes('id-0'));
    // Nothing marked on one monitor: Start presenting asks, then marks and opens it.
    await app.script("document.getElementById('btn-screens-start').click()");
    await waitFor('the question', () => question(app));
    await app.script(`[...document.querySelectorAll('.modal-actions button')]
      .find((b) => b.textContent === 'Cover this screen').click()`);
    await waitFor('the output window', async () => (await labelsOpen(app)).includes('out-0'));
    await waitFor('marked', async () => (await cards(app))[0].rows['Use this screen'] === 'Yes');
    assert.equal((await buttons(app)).output, 'true');
    // Switching "Use this screen" to No while presenting closes just that window.
    await choose(app, 0, 'Use this screen', 'No');
    await waitFor('the window closed', async () => !(await labelsOpen(app)).includes('out-0'));
    await waitFor('the toolbar', async () => (await buttons(app)).output === 'false');

    // A window opened without the manager is taken on when it announces itself.
    await app.call('open_stream_window');
    await waitFor('the stream window taken on', async () => (await buttons(app)).output === 'true');
    assert.equal((await cards(app))[1].open, true);
  } finally {
    await app.stop();
  }
});
