// Closing the control window as an operator does (Alt+F4, File ▸ Quit) while
// an output window is open asks first; with nothing presenting it just closes,
// keeping what was typed into a dialog that keeps text.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { launch, pidsWithDataHome, stopAll } from './harness.js';
import { labelsOpen, sleep, waitFor } from './output-support.js';
import { newSongEditor } from './songs-support.js';
import { choose, clickElement, openTab, pressKeys, reloadControlPage, typeText } from './support.js';

after(stopAll);

const modalTitle = (app) => app.script("return document.querySelector('.modal-backdrop .modal-title')?.textContent ?? null");

// Real key presses into the control window, which the operator clicked first.
function pressInControlWindow(app, ...keys) {
  const id = app.x11('xdotool', ['search', '--onlyvisible', '--name', '^VesperLumen$']).trim().split('\n')[0];
  app.x11('xdotool', ['windowactivate', '--sync', id]);
  for (const key of keys) app.x11('xdotool', ['key', key]);
}

const programRunning = (app) => pidsWithDataHome(app.dataHome).some((pid) => {
  try { return fs.readFileSync(`/proc/${pid}/comm`, 'utf8').trim() === 'vesperlumen'; } catch { return false; }
});
const programEnded = (app) => waitFor('the program to end', () => !programRunning(app), 15000);

test('while presenting, Alt+F4 and File ▸ Quit ask first; Cancel keeps everything, Quit ends it', async () => {
  const app = await launch();
  try {
    await app.api('openStreamWindow');
    await waitFor('the stream window', async () => (await labelsOpen(app)).includes('out-stream'));
    // Mapped first: a window the window manager maps after the control window was
    // activated could take the Alt+F4 meant for it.
    await waitFor('the stream window shown', () => app.x11('xdotool', ['search', '--onlyvisible', '--name', '^VesperLumen Stream$']).trim());

    pressInControlWindow(app, 'alt+F4');
    await waitFor('the question', async () => (await modalTitle(app)) === 'Quit while presenting?');
    await sleep(1500); // the X screen shows the page a moment after it changed
    console.log('# screenshot of the question:', await app.screenshot('close-guard'));
    assert.deepEqual(await labelsOpen(app), ['main', 'out-stream']);
    // Cancel has the focus: Enter keeps presenting.
    pressInControlWindow(app, 'Return');
    await waitFor('the question to go', async () => (await modalTitle(app)) === null);
    await sleep(300);
    assert.deepEqual(await labelsOpen(app), ['main', 'out-stream']);

    // File ▸ Quit from the keyboard: F10 opens the File menu, Up wraps to its last item.
    pressInControlWindow(app, 'F10', 'Up', 'Return');
    await waitFor('the question again', async () => (await modalTitle(app)) === 'Quit while presenting?');
    assert.deepEqual(await labelsOpen(app), ['main', 'out-stream']);
    pressInControlWindow(app, 'Tab', 'Return'); // to "Quit"
    await programEnded(app);
  } finally {
    await app.stop();
  }
});

test('with nothing presenting, Alt+F4 closes the program at once', async () => {
  const app = await launch();
  try {
    assert.equal(await app.call('get_app_version'), '0.1.0');
    pressInControlWindow(app, 'alt+F4');
    await programEnded(app);
  } finally {
    await app.stop();
  }
});

test('a close counts each key press once, so it never waits for keys that will not come', async () => {
  const app = await launch();
  try {
    // A fresh page and a fresh count on both sides; the page counts what it sees.
    await reloadControlPage(app, '#tab-songs');
    await app.script(`window.__keysSeen = 0;
      window.addEventListener('keydown', (e) => { if (e.isTrusted) window.__keysSeen += 1; }, true);
      import('app://localhost/js/desktop.js').then((desktop) => desktop.listen('app:close-requested',
        (event) => { window.__closeKeys = event.payload.keys; }));`);
    await app.api('openStreamWindow');
    await waitFor('the stream window', async () => (await labelsOpen(app)).includes('out-stream'));
    // Keys the page does not use, which the engine hands back to the window.
    pressInControlWindow(app, 'shift', 'F7', 'Right', 'alt+F4');
    await waitFor('the question', async () => (await modalTitle(app)) === 'Quit while presenting?');
    const [seen, counted] = await app.script('return [window.__keysSeen, window.__closeKeys]');
    assert.ok(seen >= 4, `the page saw ${seen} key presses`);
    assert.equal(counted, seen);
  } finally {
    await app.stop();
  }
});

// What the operator typed into a dialog that keeps text, then closed the window at once.
test('a new song and a text slide typed and closed at once with Alt+F4 are kept', async () => {
  const typeAndClose = async (app, field, text) => {
    await clickElement(app, `document.querySelector('.modal ${field}')`);
    typeText(app, text);
    pressKeys(app, 'alt+F4');
    await programEnded(app);
  };
  let app = await launch({ keepDataHome: true });
  const { dataHome } = app;
  let eventId;
  try {
    eventId = await app.api('createEvent', { name: 'Sunday', date: '2026-01-04' });
    await newSongEditor(app);
    typeText(app, 'Closing Hymn');
    await typeAndClose(app, '.card-lyrics', 'typed before the close');
  } finally {
    await app.stop();
  }

  app = await launch({ dataHome, keepDataHome: true });
  try {
    const [song] = await app.api('searchSongs', 'Closing Hymn', null);
    assert.equal(song?.title, 'Closing Hymn');
    assert.match((await app.api('getSong', song.id)).body, /typed before the close/);

    await openTab(app, 'events');
    await clickElement(app, "[...document.querySelectorAll('#events-list-body .row')].find((r) => r.textContent.includes('Sunday'))");
    await waitFor('the event open', () => app.script(
      "return document.querySelector('#events-list-body .row[aria-selected=\"true\"]')?.textContent.includes('Sunday')"));
    await choose(app, 'Add to run sheet', 'Text slide');
    await waitFor('the text dialog', async () => (await modalTitle(app)) === 'Add text slide');
    await typeAndClose(app, '.text-item-body', 'Welcome, typed before the close');
  } finally {
    await app.stop();
  }

  app = await launch({ dataHome });
  try {
    const items = await app.api('listEventItems', eventId);
    assert.deepEqual(items.map((i) => [i.kind, i.body]), [['slide', 'Welcome, typed before the close']]);
  } finally {
    await app.stop();
  }
});
