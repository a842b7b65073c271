// Changing the run sheet while it is presented: the item's background and
// transition from the Display panel reach the screens at once, and so does an
// edit of the live countdown or text; Remove empties the screens only when it
// removes what is live, Delete in the events list removes nothing, and an
// event without items says so and cannot be printed.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { Key } from 'selenium-webdriver';
import { launch, stopAll } from './harness.js';
import { chooseIn, openStreamWindow } from './screens-support.js';
import {
  activateControlWindow, clickButton, dialogTitle, keys, pressKeys, sleep, typeText, uiErrors, waitFor,
} from './support.js';
import { dialogOpen, eventNames, revisitEventsTab, runSheet, streamShows, waitRunSheet } from './events-support.js';

let app;
let service;

before(async () => {
  app = await launch();
  const song = (await app.api('searchSongs', 'Morning Light', null))[0];
  service = await app.api('createEvent', { name: 'Evening service' });
  await app.api('addEventItem', service, { kind: 'song', song_id: song.id });
  await app.api('addEventItem', service, { kind: 'slide', title: 'Notices', body: 'Tea after the service\n\nChoir at seven' });
  await app.api('addEventItem', service, { kind: 'clock', clock_format: '24h' });
  await app.api('createEvent', { name: 'Empty plan' });
});

after(async () => {
  await app?.stop();
  await stopAll();
});

const previewLines = () => app.script(
  "return [...document.querySelectorAll('#events-panes .live-monitor .layer-lyrics .line')].map((l) => l.textContent)");
const previewColour = () => app.script(
  "return document.querySelector('#events-panes .live-monitor .stage-bg .bg-layer:last-child')?.style.background ?? null");
const liveRows = () => app.script(
  "return [...document.querySelectorAll('#runsheet-body .row.is-live')].map((r) => Number(r.dataset.index))");
const clickRow = (body, index) => app.script(
  `document.querySelector('${body} .row[data-index="${index}"]').click()`);

async function openService() {
  await revisitEventsTab(app);
  await waitFor('both events', async () => (await eventNames(app)).length === 2);
  const at = (await eventNames(app)).indexOf('Evening service');
  await clickRow('#events-list-body', at);
  await waitRunSheet(app, ['Morning Light', 'Notices', 'Clock']);
}

test('an event without items shows its empty text and cannot be printed', async () => {
  await revisitEventsTab(app);
  await waitFor('both events', async () => (await eventNames(app)).length === 2);
  const at = (await eventNames(app)).indexOf('Empty plan');
  await clickRow('#events-list-body', at);
  await waitFor('the empty run sheet', () => app.script(`return !document.getElementById('runsheet-empty').hidden
    && document.getElementById('runsheet-title').textContent === 'Empty plan'`));
  assert.equal(await app.script("return document.getElementById('runsheet-empty-text').textContent"),
    'This run sheet is empty. Use Add to put songs, Bible passages, text slides, images, videos or audio in it.');
  assert.deepEqual(await app.script(`return ['btn-event-export', 'btn-event-edit', 'btn-item-remove', 'btn-item-edit']
    .map((id) => document.getElementById(id).disabled)`), [true, false, true, true]);
});

test('the live item\'s background and transition follow the Display panel at once', async () => {
  await openService();
  await clickRow('#runsheet-body', 1);
  await waitFor('the notices shown', () => app.script("return document.getElementById('ev-slides-title').textContent === 'Notices'"));
  await app.script("document.querySelector('#ev-slides-body .listbox').focus()");
  await keys(app, Key.ENTER);
  await waitFor('the notices live', async () => (await previewLines())[0] === 'Tea after the service');
  assert.deepEqual(await liveRows(), [1]);

  await app.script("document.querySelector('#events-panes .settings-toggle').click()");
  await app.script("document.querySelector('#events-panes .display-panel .bg-button').click()");
  await waitFor('the background dialog', () => app.script(
    "return [...document.querySelectorAll('.modal-title')].pop()?.textContent === 'Background from \"Notices\" on'"));
  await app.script(`const m = [...document.querySelectorAll('.modal')].pop();
    [...m.querySelectorAll('.tab')].find((t) => t.textContent === 'Colour').click();
    m.querySelector('.swatch[title="Forest"]').click();`);
  await clickButton(app, 'Apply');
  await waitFor('the forest background live', async () => (await previewColour()) === 'rgb(15, 42, 26)');
  await waitFor('the own background in the run sheet', async () => (await runSheet(app))[1].chip === 'Background: Colour #0f2a1a');
  // The clock after it inherits the colour; the song before it does not.
  assert.equal((await runSheet(app))[2].chip, 'Background: Colour #0f2a1a (same as above)');
  assert.notEqual((await runSheet(app))[0].chip, 'Background: Colour #0f2a1a (same as above)');

  await chooseIn(app, '#events-panes .display-panel', 'Item transition', 'Zoom');
  await waitFor('the transition saved', async () => {
    const items = await app.api('listEventItems', service);
    return items[1].transition === 'zoom';
  });
  await sleep(200);
  assert.equal((await previewLines())[0], 'Tea after the service', 'the same slide stays live');
});

test('Remove empties the screens only for the live item; Delete in the events list removes nothing', async () => {
  await openService();
  await clickRow('#runsheet-body', 1);
  await waitFor('the notices shown', () => app.script("return document.getElementById('ev-slides-title').textContent === 'Notices'"));
  await app.script("document.querySelector('#ev-slides-body .listbox').focus()");
  await keys(app, Key.ARROW_DOWN, Key.ENTER);
  await waitFor('the second notice live', async () => (await previewLines())[0] === 'Choir at seven');

  await app.script("document.querySelector('#events-list-body .listbox').focus()");
  await keys(app, Key.DELETE);
  await sleep(400);
  assert.equal((await runSheet(app)).length, 3, 'Delete in the events list removes no item');

  // The clock goes; the notice stays on the screens.
  await clickRow('#runsheet-body', 2);
  await app.script("document.getElementById('btn-item-remove').click()");
  await waitRunSheet(app, ['Morning Light', 'Notices']);
  assert.equal((await runSheet(app))[1].selected, true, 'the item now last is selected');
  assert.equal((await previewLines())[0], 'Choir at seven');

  // Delete with the focus in the run sheet removes the live item, and the screens empty.
  await app.script("document.querySelector('#runsheet-body .listbox').focus()");
  await keys(app, Key.DELETE);
  await waitRunSheet(app, ['Morning Light']);
  await waitFor('nothing live', async () => (await previewLines()).length === 0);
  assert.equal((await eventNames(app)).length, 2);
  assert.deepEqual(await uiErrors(app), []);
});

test('Edit on a song item opens the song editor; after Save the run sheet shows the change and the same slide stays live', async () => {
  await revisitEventsTab(app);
  await waitFor('the events', async () => (await eventNames(app)).includes('Evening service'));
  await clickRow('#events-list-body', (await eventNames(app)).indexOf('Evening service'));
  await waitRunSheet(app, ['Morning Light']);
  await clickRow('#runsheet-body', 0);
  await waitFor('the song shown', () => app.script("return document.querySelectorAll('#ev-slides-body .row').length === 4"));
  await app.script("document.querySelector('#ev-slides-body .listbox').focus()");
  await keys(app, Key.ARROW_DOWN, Key.ENTER);
  await waitFor('the chorus live', async () => (await previewLines())[0] === 'Sing, my heart, sing,');

  await app.script("document.getElementById('btn-item-edit').click()");
  await waitFor('the song editor', () => app.script(
    "return [...document.querySelectorAll('.modal-title')].pop()?.textContent === 'Edit song'"));
  await app.script(`const t = document.getElementById('song-title');
    t.value = 'Morning Light (new words)'; t.dispatchEvent(new Event('input'));`);
  await clickButton(app, 'Save');
  await waitRunSheet(app, ['Morning Light (new words)']);
  await waitFor('the live mark again', () => app.script(
    "return document.querySelector('#ev-slides-body .row.is-live')?.dataset.index === '1'"));
  assert.equal((await previewLines())[0], 'Sing, my heart, sing,');
  assert.deepEqual(await liveRows(), [0]);
});

test('a second Bible version chosen in the Slides pane is saved on the item and stays live', async () => {
  const readings = await app.api('createEvent', { name: 'Readings' });
  await app.api('addEventItem', readings, {
    kind: 'bible', translations: ['kjv'], book: 'PSA', chapter: 23, verse_start: 1, verse_end: 2,
  });
  await revisitEventsTab(app);
  await waitFor('the events', async () => (await eventNames(app)).includes('Readings'));
  await clickRow('#events-list-body', (await eventNames(app)).indexOf('Readings'));
  await waitFor('the two verses', () => app.script("return document.querySelectorAll('#ev-slides-body .row.verse').length === 2"));
  await app.script("document.querySelector('#ev-slides-body .listbox').focus()");
  await keys(app, Key.ARROW_DOWN, Key.ENTER);
  await waitFor('verse 2 live', async () => (await previewLines()).join(' ').startsWith('He maketh me to lie down'));

  await app.script("document.querySelector('#ev-versions-slot .select-btn').click()");
  const at = await waitFor('the WEB option', () => app.script(
    "const i = [...document.querySelectorAll('.select-popup .row')].findIndex((r) => r.querySelector('.select-label')?.textContent === 'WEB'); return i >= 0 ? String(i) : null"));
  await app.driver.findElement({ css: `.select-popup .row[data-index="${at}"]` }).click();
  await keys(app, Key.ESCAPE);
  await waitFor('the versions saved', async () => JSON.stringify((await app.api('listEventItems', readings))[0].translations) === '["kjv","web"]');
  await waitFor('both versions live on verse 2', () => app.script(
    "return document.querySelectorAll('#events-panes .live-monitor .layer-col').length === 2"));
  assert.equal(await app.script("return document.querySelector('#ev-slides-body .row.is-live')?.dataset.index"), '1');
});

test('an edit of the live countdown or text slide reaches the stream window at once', async () => {
  const edits = await app.api('createEvent', { name: 'Edits' });
  await app.api('addEventItem', edits, { kind: 'timer', timer_mode: 'down', duration_secs: 300 });
  await app.api('addEventItem', edits, { kind: 'slide', title: 'Welcome', body: 'Welcome, friends' });
  const main = await app.driver.getWindowHandle();
  const stream = await openStreamWindow(app);
  await revisitEventsTab(app);
  const shows = () => streamShows(app, stream, main);
  await waitFor('the events', async () => (await eventNames(app)).includes('Edits'));
  await app.driver.findElement({ css: `#events-list-body .row[data-index="${(await eventNames(app)).indexOf('Edits')}"]` }).click();
  await waitRunSheet(app, ['Countdown 5:00', 'Welcome']);

  // Each item put live with Enter in its slides, then edited in its dialog with real keys.
  const cases = [
    { row: 0, dialog: 'Edit timer', before: (s) => s.widget === '05:00', type: ['2', 'Return'], after: (s) => s.widget === '02:00' },
    {
      row: 1, dialog: 'Edit text slide', before: (s) => s.lines[0] === 'Welcome, friends',
      type: ['Good evening, friends', 'ctrl+Return'], after: (s) => s.lines[0] === 'Good evening, friends',
    },
  ];
  for (const { row, dialog, before: shownBefore, type, after: shownAfter } of cases) {
    await app.driver.findElement({ css: `#runsheet-body .row[data-index="${row}"]` }).click();
    await app.driver.findElement({ css: '#ev-slides-body .row[data-index="0"]' }).click();
    await activateControlWindow(app);
    pressKeys(app, 'Return');
    await waitFor(`item ${row} live on the stream window`, async () => shownBefore(await shows()));
    await app.driver.findElement({ id: 'btn-item-edit' }).click();
    await waitFor(`the dialog ${dialog}`, async () => (await dialogTitle(app)) === dialog);
    pressKeys(app, 'ctrl+a');
    typeText(app, type[0]);
    pressKeys(app, type[1]);
    await waitFor('the dialog closed', async () => !(await dialogOpen(app)));
    let seen = null;
    await waitFor(`the edit of item ${row} on the stream window`, async () => shownAfter(seen = await shows()))
      .catch(() => assert.fail(`the stream window still shows ${JSON.stringify(seen)}`));
  }
  assert.deepEqual(await uiErrors(app), []);
});
