// Planning a service in the Events tab and presenting it as an operator does:
// the items added through their dialogs, backgrounds and transitions, the run
// sheet presented item by item with real key presses onto the stream window,
// another event deleted during the service, and the service reused as a template.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import os from 'node:os';
import path from 'node:path';
import fs from 'node:fs';
import { launch, stopAll } from './harness.js';
import { choose as chooseOnCard, openScreensTab } from './screens-support.js';
import {
  activateControlWindow, choose, clickButton, dialogTitle, pressKeys, reloadControlPage, settledScreenshot,
  sleep, switchToLabel, typeText, uiErrors, waitFor,
} from './support.js';
import {
  addFromMenu, dialogOpen, eventNames, makeMediaSources, openEventsTab, revisitEventsTab, runSheet, slidesTitle, streamShows,
  waitRunSheet,
} from './events-support.js';

after(stopAll);

const SERVICE = ['Morning Light', 'John 3:16\u201317', 'Sunrise', 'Opening', 'Countdown 5:00', 'Welcome'];

const focusIn = (app, selector) => app.script('return !!document.activeElement?.closest(arguments[0])', selector);
const waitDialog = (app, title) => waitFor(`the dialog ${title}`, async () => (await dialogTitle(app)) === title);
const waitClosed = (app) => waitFor('the dialog closed', async () => !(await dialogOpen(app)));

async function importMedia(app, files) {
  await app.api('importMediaPaths', files);
  // The page reads the library when it starts.
  await reloadControlPage(app, '#events-list-body .listbox');
}

test('a service planned through the dialogs is presented item by item with the keyboard on the stream window', async () => {
  const sources = makeMediaSources(fs.mkdtempSync(path.join(os.tmpdir(), 'vl-events-src-')));
  const app = await launch();
  try {
    await importMedia(app, [sources.picture, sources.video]);
    const main = await app.driver.getWindowHandle();
    await openScreensTab(app);
    await chooseOnCard(app, 1, 'Use this window', 'Yes');
    await openEventsTab(app);
    await activateControlWindow(app);

    // A new event, named by the operator.
    await app.script("document.getElementById('btn-event-new').click()");
    await waitDialog(app, 'New event');
    assert.match(await app.script("return document.getElementById('event-name').value"), /^\d{4}-\d\d-\d\d$/);
    pressKeys(app, 'ctrl+a');
    typeText(app, 'Sunday service');
    pressKeys(app, 'Return');
    await waitClosed(app);
    await waitFor('the new event listed', async () => (await eventNames(app)).includes('Sunday service'));

    // A song through the song picker: typed, Down into the list, Enter.
    await addFromMenu(app, 'Song', 'Add song');
    typeText(app, 'morning');
    await waitFor('the song found', () => app.script(
      "return [...document.querySelectorAll('.modal .row')].map((r) => r.textContent).join() === 'Morning Light'"));
    pressKeys(app, 'Down', 'Return');
    await waitRunSheet(app, ['Morning Light']);

    // A Bible passage, checked as it is typed.
    await addFromMenu(app, 'Bible passage', 'Add Bible passage');
    typeText(app, 'John 3:16-17');
    await waitFor('the passage found', () => app.script(
      "return document.querySelector('.bible-item-status')?.textContent.includes('2 verses')"));
    pressKeys(app, 'Return');
    await waitFor('the passage added', async () => (await runSheet(app)).length === 2);

    // A picture and a video from the library.
    await addFromMenu(app, 'Image', 'Add image');
    await clickButton(app, 'Add image');
    await waitFor('the picture added', async () => (await runSheet(app)).length === 3);
    await addFromMenu(app, 'Video', 'Add video');
    await clickButton(app, 'Add video');
    await waitFor('the video added', async () => (await runSheet(app)).length === 4);

    // A five-minute countdown and a text of two slides.
    await addFromMenu(app, 'Timer', 'Add timer');
    pressKeys(app, 'ctrl+a');
    typeText(app, '5');
    pressKeys(app, 'Tab', 'ctrl+a');
    typeText(app, '0');
    pressKeys(app, 'Return');
    await waitFor('the timer added', async () => (await runSheet(app)).length === 5);
    await addFromMenu(app, 'Text slide', 'Add text slide');
    typeText(app, 'Welcome');
    // The keys reach the title field before the focus moves on, or they follow it.
    await waitFor('the title typed', () => app.script("return document.activeElement?.value === 'Welcome'"));
    await waitFor('the text field focused', () => app.script(`const area = document.querySelector('.modal textarea');
      area.focus();
      return document.activeElement === area;`));
    typeText(app, 'Welcome to the service');
    pressKeys(app, 'Return', 'Return');
    typeText(app, 'Please stand');
    pressKeys(app, 'ctrl+Return');
    await waitRunSheet(app, SERVICE);
    assert.deepEqual((await runSheet(app)).map((r) => r.tag), ['Song', 'Bible', 'Image', 'Video', 'Timer', 'Text']);
    assert.equal((await runSheet(app))[5].selected, true, 'the new item is selected');

    // The Bible passage gets a navy background of its own, the text a zoom; the items after it inherit the navy.
    const items = await app.api('listEventItems', (await app.api('listEvents', false))[0].id);
    await app.api('setItemBackground', items[1].id, { mode: 'color', color: '#0b1d3a', media_id: null, dim: 0, text: null, fit: null });
    await app.api('setItemTransition', items[5].id, 'zoom');
    await revisitEventsTab(app);
    await waitFor('the chips of the run sheet', async () => (await runSheet(app))[5]?.chip === 'Background: Colour #0b1d3a (same as above)');
    assert.equal((await runSheet(app))[1].chip, 'Background: Colour #0b1d3a');

    // The stream window, then presenting from the first item with real keys.
    await app.script("document.getElementById('btn-output').click()");
    const stream = await switchToLabel(app, 'out-stream');
    await app.driver.switchTo().window(main);
    await app.script("document.querySelector('#runsheet-body .row[data-index=\"0\"]').click()");
    await waitFor('the song shown', async () => (await slidesTitle(app)) === 'Morning Light');
    await activateControlWindow(app);
    pressKeys(app, 'Return', 'Return'); // into the slides, then live
    const shows = () => streamShows(app, stream, main);
    await waitFor('the first verse on the stream window', async () => (await shows()).lines[0] === 'Morning light is on the hill,');
    assert.equal(await focusIn(app, '#ev-slides-body'), true);

    const expect = [
      ['the chorus', (s) => s.lines[0] === 'Sing, my heart, sing,'],
      ['verse 2', (s) => s.lines[0] === 'Noon is bright upon the road,'],
      ['verse 3', (s) => s.lines.length > 0 && s.lines[0] !== 'Noon is bright upon the road,'],
      ['John 3:16 on navy', (s) => s.lines.join(' ').startsWith('For God so loved the world') && s.color === 'rgb(11, 29, 58)'],
      ['John 3:17', (s) => s.lines.join(' ').startsWith('For God sent not his Son')],
      ['the picture, whole', (s) => s.media?.startsWith('img ') && s.fit === 'contain' && s.lines.length === 0],
      ['the video, whole', (s) => s.media?.startsWith('video ') && s.fit === 'contain'],
      ['the countdown', (s) => s.widget === '05:00'],
      ['the welcome on navy', (s) => s.lines[0] === 'Welcome to the service' && s.color === 'rgb(11, 29, 58)'],
      ['please stand', (s) => s.lines[0] === 'Please stand'],
    ];
    for (const [what, ok] of expect) {
      pressKeys(app, 'Right');
      await waitFor(`${what} on the stream window`, async () => ok(await shows()), 10000, 50);
    }
    console.log('# screenshot of the last slide on the stream window:', await settledScreenshot(app, 'events-stream'));
    // Past the end nothing changes; Left goes back across items.
    pressKeys(app, 'Right');
    await sleep(400);
    assert.equal((await shows()).lines[0], 'Please stand');
    pressKeys(app, 'Left', 'Left');
    await waitFor('the countdown again', async () => (await shows()).widget === '05:00');
    assert.equal((await runSheet(app))[4].live, true);
    // The pane and the run sheet follow the step once the screens have it.
    await waitFor('the countdown item selected and shown', async () => (await runSheet(app))[4].selected
      && (await slidesTitle(app)) === (await runSheet(app))[4].title
      && await app.script("return !!document.querySelector('#ev-slides-body .row.is-live')"));
    // Its Start in the pane's header runs it on the screens.
    await app.script("document.getElementById('btn-timer-toggle').click()");
    // Two seconds counted down, whenever the poll happens to look.
    await waitFor('the countdown running', async () => /^04:5[0-8]$/.test((await shows()).widget), 5000, 100);
    assert.equal(await app.script("return document.getElementById('btn-timer-toggle').textContent"), 'Pause');

    // Another event deleted while this one is live: the screens stay.
    await app.api('createEvent', { name: 'Old rehearsal' });
    await revisitEventsTab(app);
    await waitFor('both events listed', async () => (await eventNames(app)).length === 2);
    const old = (await eventNames(app)).indexOf('Old rehearsal');
    await app.script(`document.querySelector('#events-list-body .row[data-index="${old}"]').click()`);
    await waitFor('the old event open', () => app.script("return document.getElementById('runsheet-title').textContent === 'Old rehearsal'"));
    await app.script("document.getElementById('btn-event-edit').click()");
    await waitDialog(app, 'Edit event');
    await clickButton(app, 'Delete');
    await waitDialog(app, 'Delete event');
    assert.equal(await app.script("return [...document.querySelectorAll('.modal')].pop().querySelector('b').textContent"), 'Old rehearsal');
    await clickButton(app, 'Delete');
    await waitFor('the old event gone', async () => JSON.stringify(await eventNames(app)) === '["Sunday service"]');
    await sleep(300);
    assert.notEqual((await shows()).widget, null, 'the countdown is still on the stream window');

    // Print opens the print and export dialog of this run sheet.
    await app.script("document.getElementById('btn-event-export').click()");
    await waitDialog(app, 'Print or save "Sunday service"');
    await clickButton(app, 'Close');
    await waitClosed(app);

    // Saved as a template and used for next week.
    await app.script("document.getElementById('btn-event-edit').click()");
    await waitDialog(app, 'Edit event');
    await clickButton(app, 'Save as template');
    await waitDialog(app, 'Save as template');
    assert.equal(await app.script("return document.getElementById('name-dialog-field').value"), 'Sunday service template');
    await clickButton(app, 'Save');
    await waitFor('the Templates list', async () => JSON.stringify(await eventNames(app)) === '["Sunday service template"]');
    await app.script("document.getElementById('btn-template-use').click()");
    await waitDialog(app, 'New event from this template');
    await activateControlWindow(app);
    pressKeys(app, 'ctrl+a');
    typeText(app, 'Next Sunday');
    pressKeys(app, 'Return');
    await waitFor('the new event from the template', async () => (await eventNames(app)).includes('Next Sunday')
      && (await app.script("return document.getElementById('runsheet-title').textContent")) === 'Next Sunday');
    await waitRunSheet(app, SERVICE);
    assert.equal((await runSheet(app))[5].chip, 'Background: Colour #0b1d3a (same as above)');
    console.log('# screenshot of the Events tab:', await settledScreenshot(app, 'events-tab'));
    assert.deepEqual(await uiErrors(app), []);
  } finally {
    await app.stop();
    sources.cleanup();
  }
});
