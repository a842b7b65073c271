// The checks of the event and item dialogs as the operator meets them: what
// they refuse and say, what the back end refuses shown in the dialog, an event
// created once however often Save is pressed after a later step failed, a new
// event from a template, the event chooser of the Songs tab, and the event
// dialog's buttons and keyboard around the background picker.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { clickVerse, openBibleTab, openChapter } from './bible-support.js';
import { launch, stopAll } from './harness.js';
import {
  activateControlWindow, choose, clickButton, dialogTitle, keys, openTab, pressKeys, reloadControlPage,
  settledScreenshot, sleep, typeText, uiErrors, waitFor,
} from './support.js';
import {
  addFromMenu, dialogError, dialogOpen, eventNames, revisitEventsTab, runSheet, waitRunSheet,
} from './events-support.js';

let app;

before(async () => {
  app = await launch();
});

after(async () => {
  await app?.stop();
  await stopAll();
});

const waitDialog = (title) => waitFor(`the dialog ${title}`, async () => (await dialogTitle(app)) === title);
const waitError = (text) => waitFor(`the message ${text}`, async () => (await dialogError(app)) === text);
const setField = (id, value) => app.script(
  "const f = document.getElementById(arguments[0]); f.value = arguments[1]; f.dispatchEvent(new Event('input'));", id, value);
const cancel = async () => {
  await clickButton(app, 'Cancel');
  await waitFor('the dialog closed', async () => !(await dialogOpen(app)));
};

test('a timer takes whole minutes and seconds, and the back end\'s refusal stays in the dialog', async () => {
  await app.api('createEvent', { name: 'Timers' });
  await revisitEventsTab(app);
  await waitFor('the event', async () => (await eventNames(app)).includes('Timers'));

  await addFromMenu(app, 'Timer', 'Add timer');
  assert.deepEqual([await app.script("return document.getElementById('timer-item-minutes').value"),
    await app.script("return document.getElementById('timer-item-seconds').value")], ['5', '0']);
  await setField('timer-item-minutes', '1.5');
  await clickButton(app, 'Add timer');
  await waitError('Use whole numbers for minutes and seconds.');
  assert.equal(await app.script("return document.activeElement.id"), 'timer-item-minutes');

  await setField('timer-item-minutes', '0');
  await setField('timer-item-seconds', '0');
  await clickButton(app, 'Add timer');
  await waitError('Set a time between 1 second and 24 hours.');

  await setField('timer-item-minutes', '1');
  await setField('timer-item-seconds', '90');
  await clickButton(app, 'Add timer');
  await waitRunSheet(app, ['Countdown 2:30']);
  assert.equal((await runSheet(app))[0].sub, 'Timer \u00b7 Countdown 2:30');

  // The Edit dialog starts from the stored time.
  await app.script("document.getElementById('btn-item-edit').click()");
  await waitDialog('Edit timer');
  assert.deepEqual([await app.script("return document.getElementById('timer-item-minutes').value"),
    await app.script("return document.getElementById('timer-item-seconds').value")], ['2', '30']);
  await cancel();
});

test('the Bible dialog says when a verse does not exist, and will not save without a passage', async () => {
  await addFromMenu(app, 'Bible passage', 'Add Bible passage');
  await setField('bible-item-ref', 'John 3:99');
  await waitFor('the check', () => app.script(
    "return document.querySelector('.bible-item-status').textContent === 'That verse does not exist.'"));
  await clickButton(app, 'Add passage');
  await waitError('Type a Bible reference first.');
  await setField('bible-item-ref', 'Jhn 99');
  await waitFor('the check', () => app.script(
    "return document.querySelector('.bible-item-status').textContent === 'Not found. Try a book name and chapter, like John 3:16.'"));
  await setField('bible-item-ref', 'John 3');
  await waitFor('the whole chapter', () => app.script(
    "return / · 36 verses$/.test(document.querySelector('.bible-item-status').textContent)"));
  await clickButton(app, 'Add passage');
  await waitFor('the chapter added', async () => (await runSheet(app)).length === 2);
  assert.equal((await runSheet(app))[1].title, 'John 3');
});

test('after a failed step of Create the dialog edits the event it made, so a retry makes no second one', async () => {
  const theme = await app.api('createTheme', 'Short-lived', (await app.api('listThemes'))[0].theme);
  // The window reads its theme list when it starts.
  await reloadControlPage(app, '#events-list-body .listbox');
  await openTab(app, 'events');
  // The tab is shown before its view is built: New works once the events are listed.
  await waitFor('the events listed', async () => (await eventNames(app)).length > 0);
  await app.script("document.getElementById('btn-event-new').click()");
  await waitDialog('New event');
  const today = await app.script("return document.getElementById('event-name').value");
  assert.match(today, /^\d{4}-\d\d-\d\d$/);
  await setField('event-name', '   ');
  await clickButton(app, 'Create');
  await waitError('Give the event a name.');
  await setField('event-name', 'Harvest');
  await choose(app, 'Theme', 'Short-lived', '.modal');
  await app.api('deleteTheme', theme);
  await clickButton(app, 'Create');
  await waitError('That theme no longer exists.');
  assert.equal(await dialogTitle(app), 'Edit event');
  await clickButton(app, 'Save');  // clears the message until the answer is in
  await waitError('That theme no longer exists.');
  await cancel();
  await waitFor('the event listed once', async () => (await eventNames(app)).filter((n) => n === 'Harvest').length === 1);
  await sleep(300);
  assert.equal((await app.api('listEvents', false)).filter((e) => e.name === 'Harvest').length, 1);
});

test('a new event from a template copies it without setting a background or theme', async () => {
  const source = (await app.api('listEvents', false)).find((e) => e.name === 'Timers');
  await app.api('setEventBackground', source.id, { mode: 'color', color: '#0b1d3a', media_id: null, dim: 0, text: null, fit: null });
  await app.api('copyEvent', source.id, 'Timers template', true);
  await revisitEventsTab(app);
  await app.script("document.getElementById('btn-event-new').click()");
  await waitDialog('New event');
  // Templates are offered with their item counts.
  await app.script("[...document.querySelectorAll('.modal .select-btn')].find((b) => b.getAttribute('aria-label') === 'Start from').click()");
  await waitFor('the templates offered', () => app.script(
    "return [...document.querySelectorAll('.select-popup .row')].map((r) => r.textContent).join('|') === 'An empty run sheet|Timers template2 items'"));
  await app.driver.findElement({ css: '.select-popup .row[data-index="1"]' }).click();
  assert.equal(await app.script(
    "return [...document.querySelectorAll('.modal .field')].filter((f) => !f.hidden).map((f) => f.querySelector('.field-label').textContent).join()"),
  'Event name,Start from');
  await setField('event-name', 'From the template');
  await clickButton(app, 'Create');
  await waitFor('the new event open', () => app.script(
    "return document.getElementById('runsheet-title').textContent === 'From the template'"));
  await waitRunSheet(app, ['Countdown 2:30', 'John 3']);
  const made = (await app.api('listEvents', false)).find((e) => e.name === 'From the template');
  assert.equal(made.bg.color, '#0b1d3a', 'the template brought its own background');
  assert.equal(made.items, 2);
});

test('the event chooser of the Songs tab picks the event last added to, or the first once that is gone', async () => {
  await openTab(app, 'songs');
  await app.script(`const box = document.getElementById('search');
    box.focus(); box.value = 'Morning Light'; box.dispatchEvent(new Event('input'));`);
  await waitFor('the song', () => app.script(
    "return [...document.querySelectorAll('#songs-body .row')].some((r) => r.textContent === 'Morning Light')"));
  await app.script("[...document.querySelectorAll('#songs-body .row')].find((r) => r.textContent === 'Morning Light').click()");
  await waitFor('the song loaded', () => app.script("return !document.getElementById('btn-add-song-event').disabled"));

  const chosenRow = () => app.script(
    "return [...document.querySelectorAll('.modal .row')].find((r) => r.getAttribute('aria-selected') === 'true')?.querySelector('.event-name').textContent ?? null");
  const addTo = async (name) => {
    await app.script("document.getElementById('btn-add-song-event').click()");
    await waitDialog('Add song to event');
    await waitFor('the events', async () => (await chosenRow()) !== null);
    if (name) await app.script(`[...document.querySelectorAll('.modal .row')].find((r) => r.querySelector('.event-name').textContent === '${name}').click()`);
    const chose = await chosenRow();
    await clickButton(app, 'Add');
    await waitFor('the chooser closed', async () => !(await dialogOpen(app)));
    return chose;
  };
  await addTo('Timers');
  assert.equal(await addTo(null), 'Timers', 'the event last added to is chosen again');
  const timers = (await app.api('listEvents', false)).find((e) => e.name === 'Timers');
  assert.equal(timers.items, 4);
  await app.api('deleteEvent', timers.id);
  const first = (await app.api('listEvents', false))[0].name;
  await app.script("document.getElementById('btn-add-song-event').click()");
  await waitDialog('Add song to event');
  await waitFor('the first event chosen', async () => (await chosenRow()) === first);
  await keys(app, '\uE00C'); // Escape
  await waitFor('the chooser closed', async () => !(await dialogOpen(app)));
  assert.deepEqual(await uiErrors(app), []);
});

test('the Bible tab adds the selected verse, or the whole chapter, to the chosen event', async () => {
  const target = await app.api('createEvent', { name: 'Bible readings' });
  await openBibleTab(app);
  await openChapter(app, 'John', 3);
  await clickVerse(app, 16);
  const addPassage = async (choice) => {
    await app.script("document.getElementById('btn-add-verse-event').click()");
    await waitDialog('Add Bible passage to event');
    await waitFor('the events', () => app.script("return document.querySelectorAll('.modal .row').length > 0"));
    await app.script(`[...document.querySelectorAll('.modal .row')].find((r) => r.querySelector('.event-name')?.textContent === 'Bible readings').click()`);
    if (choice) await choose(app, 'Passage', choice, '.modal');
    await clickButton(app, 'Add');
    await waitFor('the chooser closed', async () => !(await dialogOpen(app)));
  };
  await addPassage(null);
  await addPassage('John 3 (whole chapter)');
  const items = await app.api('listEventItems', target);
  assert.deepEqual(items.map((i) => [i.kind, i.book, i.chapter, i.verse_start, i.verse_end]),
    [['bible', 'JHN', 3, 16, 16], ['bible', 'JHN', 3, null, null]]);
  await revisitEventsTab(app);
  const at = (await eventNames(app)).indexOf('Bible readings');
  await app.script(`document.querySelector('#events-list-body .row[data-index="${at}"]').click()`);
  await waitRunSheet(app, ['John 3:16', 'John 3']);
});

test('New event in the event chooser makes the event and adds to it at once', async () => {
  await openTab(app, 'songs');
  await waitFor('a song loaded', () => app.script("return !document.getElementById('btn-add-song-event').disabled"));
  await app.script("document.getElementById('btn-add-song-event').click()");
  await waitDialog('Add song to event');
  await clickButton(app, 'New event');
  await waitDialog('New event');
  await setField('event-name', 'Made from the chooser');
  await clickButton(app, 'Create');
  await waitFor('both dialogs closed', async () => !(await dialogOpen(app)));
  const made = (await app.api('listEvents', false)).find((e) => e.name === 'Made from the chooser');
  assert.equal(made.items, 1);
  assert.equal((await app.api('listEventItems', made.id))[0].kind, 'song');
});

test('the Edit event dialog holds all its buttons; after the background picker Enter creates the new event', async () => {
  await app.api('createEvent', { name: 'Vespers' });
  await revisitEventsTab(app);
  await waitFor('the events listed', async () => (await eventNames(app)).includes('Vespers'));
  await app.driver.findElement({ id: 'btn-event-edit' }).click();
  await waitDialog('Edit event');
  const buttons = await app.script(`const box = [...document.querySelectorAll('.modal')].pop().getBoundingClientRect();
    return [...[...document.querySelectorAll('.modal')].pop().querySelectorAll('.modal-actions .btn')].map((b) => {
      const r = b.getBoundingClientRect();
      return { label: b.textContent, inside: r.left >= box.left && r.right <= box.right && r.top >= box.top && r.bottom <= box.bottom,
        left: Math.round(r.left - box.left), right: Math.round(box.right - r.right) };
    });`);
  assert.deepEqual(buttons.map((b) => b.label), ['Delete', 'Duplicate', 'Save as template', 'Cancel', 'Save']);
  assert.deepEqual(buttons.filter((b) => !b.inside), [], 'every button inside the dialog');
  console.log('# the Edit event dialog:', await settledScreenshot(app, 'edit-event-dialog'));
  await cancel();

  // A new event named and given a background as an operator does: Tab to
  // Background, Enter, a colour clicked and applied, then Enter to create.
  await app.driver.findElement({ id: 'btn-event-new' }).click();
  await waitDialog('New event');
  await activateControlWindow(app);
  pressKeys(app, 'ctrl+a');
  typeText(app, 'Candlelight');
  await waitFor('the name typed', () => app.script("return document.getElementById('event-name').value === 'Candlelight'"));
  const onBackground = () => app.script("return document.activeElement?.classList.contains('bg-button') ?? false");
  for (let i = 0; i < 6 && !(await onBackground()); i++) pressKeys(app, 'Tab');
  assert.equal(await onBackground(), true, 'Tab reaches the Background button');
  pressKeys(app, 'Return');
  await waitDialog('Event background');
  await app.driver.findElement({ xpath: "//div[contains(@class, 'bg-tabs')]/button[text()='Colour']" }).click();
  await app.driver.findElement({ css: '.modal .swatch[title="Forest"]' }).click();
  await app.driver.findElement({ xpath: "//div[contains(@class, 'modal-actions')]/button[text()='Apply']" }).click();
  await waitDialog('New event');
  assert.equal(await app.script("return document.querySelector('.modal .bg-text').textContent"), 'Colour #0f2a1a');
  pressKeys(app, 'Return');
  await waitFor('the dialog closed', async () => !(await dialogOpen(app)))
    .catch(async () => assert.fail(`Enter left the dialog "${await dialogTitle(app)}" open`));
  const made = await waitFor('the new event', async () => (await app.api('listEvents', false)).find((e) => e.name === 'Candlelight'));
  assert.equal(made.bg.color, '#0f2a1a');
  assert.deepEqual(await uiErrors(app), []);
});
