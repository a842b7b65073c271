// Buttons that open a dialog, double-clicked for real (two presses 80 ms apart):
// one dialog opens and stays open, whether it opens at once or after reading
// the store; a single press on the backdrop afterwards still closes it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launch, stopAll } from './harness.js';
import { activateControlWindow, clickOn, dialogTitle, openTab, pressKeys, typeText, waitFor } from './support.js';

let app;
let config = null;
before(async () => {
  // A double click as the system counts it even when a busy machine delays the
  // second press: two seconds between the presses still make one.
  config = fs.mkdtempSync(path.join(os.tmpdir(), 'vl-dblclick-'));
  fs.mkdirSync(path.join(config, 'gtk-3.0'));
  fs.writeFileSync(path.join(config, 'gtk-3.0', 'settings.ini'), '[Settings]\ngtk-double-click-time=2000\n');
  app = await launch({ env: { XDG_CONFIG_HOME: config } });
  await activateControlWindow(app);
});
after(async () => {
  await app?.stop();
  await stopAll();
  if (config) fs.rmSync(config, { recursive: true, force: true });
});

const backdrops = () => app.script("return document.querySelectorAll('.modal-backdrop').length");

async function findSong(query, title) {
  await openTab(app, 'songs');
  await app.script(`const box = document.getElementById('search');
    box.focus(); box.value = ''; box.dispatchEvent(new Event('input'));`);
  typeText(app, query);
  await waitFor('the hit', () => app.script(
    "return [...document.querySelectorAll('#songs-body .row')].map((r) => r.textContent).join() === arguments[0]", title));
  pressKeys(app, 'Down', 'Down');
  await waitFor('the song', () => app.script("return document.getElementById('slides-title').textContent === arguments[0]", title));
}

test('a double click on Edit in the Songs tab or New in the Events tab opens one dialog and leaves it open', async () => {
  const cases = [
    { prepare: () => findSong('morn', 'Morning Light'), button: '#btn-song-edit', title: 'Edit song',
      field: 'song-title', keys: ['End'], text: ' (new)', value: 'Morning Light (new)' },
    { prepare: () => openTab(app, 'events'), button: '#btn-event-new', title: 'New event',
      field: 'event-name', keys: ['ctrl+a'], text: 'Harvest', value: 'Harvest' },
  ];
  for (const { prepare, button, title, field, keys, text, value } of cases) {
    await prepare();
    await clickOn(app, button, { repeat: 2 });
    await waitFor(`the ${title} dialog`, async () => (await dialogTitle(app)) === title);
    // Keys typed after the clicks reach the dialog's first field: it is still there, with the focus.
    pressKeys(app, ...keys);
    typeText(app, text);
    await waitFor(`the typed ${field}`, () => app.script('return document.getElementById(arguments[0])?.value === arguments[1]',
      field, value));
    assert.equal(await backdrops(), 1, `one ${title} dialog`);

    // A press of its own on the backdrop, away from the box, closes it (a changed song asks first).
    await waitFor(`the ${title} dialog closed by its backdrop`, async () => {
      app.x11('xdotool', ['mousemove', '60', '1040', 'click', '1']);
      return (await backdrops()) === 0;
    }, 10000, 700);
  }
});

test('two clicks that both reach the button before its dialog is up still give one dialog', async () => {
  // Both dialogs read the store before they open, so the second click of a slow
  // double click lands on the button again. After the first dialog, the test
  // makes the same requests as the second click did, which answer after its own.
  const song = (await app.api('searchSongs', 'Morning Light', null))[0];
  const cases = [
    ['songs', 'btn-song-edit', 'Edit song', async () => { await app.api('getSong', song.id); await app.api('songLanguages'); }],
    ['events', 'btn-event-new', 'New event', () => app.api('listEvents', true)],
  ];
  for (const [tab, button, title, sameRequests] of cases) {
    await openTab(app, tab);
    await app.script('const b = document.getElementById(arguments[0]); b.click(); b.click();', button);
    await waitFor(`the ${title} dialog`, async () => (await dialogTitle(app)) === title);
    await sameRequests();
    assert.equal(await backdrops(), 1, title);
    pressKeys(app, 'Escape');
    await waitFor(`the ${title} dialog closed`, async () => (await backdrops()) === 0);
  }
});
