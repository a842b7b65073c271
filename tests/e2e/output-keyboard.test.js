// Presenting on a projector and the stream window at once, on two monitors (the
// Xorg dummy driver) with the window manager running: after a real click on
// Start presenting the control window is still on top of its screen and keeps
// the keyboard, so the arrow keys step the slides and a stray Escape there does
// not end the presentation. Nothing here switches the driver to another
// window: WebDriver brings the window it switches to to the front.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launch } from './harness.js';
import { cards, choose, openScreensTab } from './screens-support.js';
import { activeWindowName, clickOn, openTab, pressKeys, songLive, waitFor, windowNameAt } from './support.js';
import { withDummyMonitors } from './dummy-monitors.js';

const skipped = withDummyMonitors({ second: '1280x800' });

const FIRST = 'Morning light is on the hill,';
const CHORUS = 'Sing, my heart, sing,';

const shown = (app, title) => app.x11('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`]).trim() !== '';
// The live slide as the control window's own preview draws it.
const liveLine = (app) => app.script(
  "return document.querySelector('#panes .live-monitor .layer-lyrics .line')?.textContent ?? null");

test('two monitors: after Start presenting the control window stays on top with the keyboard', async (t) => {
  if (skipped(t)) return;
  const app = await launch();
  try {
    await openScreensTab(app);
    await waitFor('three cards', async () => (await cards(app)).length === 3);
    await choose(app, 1, 'Use this screen', 'Yes');
    await choose(app, 2, 'Use this window', 'Yes');
    await songLive(app);
    await waitFor('the first slide live', async () => (await liveLine(app)) === FIRST);
    await openTab(app, 'screens');
    await clickOn(app, '#btn-screens-start');
    await waitFor('both outputs shown', () => shown(app, 'VesperLumen Output') && shown(app, 'VesperLumen Stream'));
    await waitFor('both cards presenting', async () => (await cards(app)).slice(1).every((c) => c.chips.includes('Presenting')));

    assert.equal(windowNameAt(app, 960, 540), 'VesperLumen', 'the control window is on top of the control screen');
    assert.equal(windowNameAt(app, 1920 + 640, 400), 'VesperLumen Output', 'the projector shows its output');
    assert.equal(activeWindowName(app), 'VesperLumen', 'the control window has the keyboard');
    console.log('# screenshot after Start presenting:', await app.screenshot('output-keyboard'));

    // Back to the song with a click on its tab, then real keys.
    await clickOn(app, '#tab-songs');
    await waitFor('the Songs tab', () => app.script("return document.getElementById('tab-songs').getAttribute('aria-selected') === 'true'"));
    pressKeys(app, 'Right');
    await waitFor('the chorus live', async () => (await liveLine(app)) === CHORUS);
    pressKeys(app, 'Escape', 'Left');
    await waitFor('the first verse live again', async () => (await liveLine(app)) === FIRST);
    assert.ok(shown(app, 'VesperLumen Output') && shown(app, 'VesperLumen Stream'), 'Escape in the control window ends nothing');
    assert.equal(windowNameAt(app, 960, 540), 'VesperLumen');
    assert.equal(activeWindowName(app), 'VesperLumen');
  } finally {
    await app.stop();
  }
});
