// The projector unplugged while presenting (the Xorg dummy driver's second
// monitor switched off with xrandr): its output window closes, the Screens tab
// drops its card and says so at once, and the Output button lets go; plugged
// back, its card returns with its settings and Start presenting opens it again.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launch } from './harness.js';
import { labelsOpen } from './output-support.js';
import { buttons, cards, openScreensTab } from './screens-support.js';
import { activateControlWindow, clickOn, switchToLabel, waitFor } from './support.js';
import { withDummyMonitors } from './dummy-monitors.js';

const skipped = withDummyMonitors({ second: '1280x720' });

const xrandr = (app, ...args) => app.x11('xrandr', args);

async function presentOnProjector(app, main) {
  await clickOn(app, '#btn-screens-start');
  await waitFor('the projector window', async () => (await labelsOpen(app)).includes('out-1'));
  await switchToLabel(app, 'out-1');
  await waitFor('full screen on the projector', async () => {
    const [w, h, x] = await app.script('return [innerWidth, innerHeight, screenX]');
    return w === 1280 && h === 720 && x === 1920;
  });
  await app.driver.switchTo().window(main);
  await waitFor('the card presenting', async () => (await cards(app))[1]?.chips.includes('Presenting'));
}

test('a projector unplugged while presenting closes its window and leaves the Screens tab, and returns', async (t) => {
  if (skipped(t)) return;
  const app = await launch();
  try {
    const main = await app.driver.getWindowHandle();
    await openScreensTab(app);
    await waitFor('three cards', async () => (await cards(app)).length === 3);
    await activateControlWindow(app);
    await presentOnProjector(app, main);
    assert.equal((await buttons(app)).output, 'true');

    xrandr(app, '--output', 'DUMMY1', '--off');
    await waitFor('the projector window closed', async () => !(await labelsOpen(app)).includes('out-1'));
    await waitFor('its card gone', async () => (await cards(app)).map((c) => c.title).join() === 'Screen 1,Stream window');
    const state = await waitFor('the Screens tab told', async () => {
      const b = await buttons(app);
      return b.status ? b : null;
    });
    assert.match(state.status, /^Screen 2 \(.+\) was disconnected\.$/);
    assert.deepEqual({ ...state, status: null }, { output: 'false', start: false, stop: true, status: null });
    assert.deepEqual(await labelsOpen(app), ['main']);

    xrandr(app, '--output', 'DUMMY1', '--mode', '1280x720', '--pos', '1920x0');
    await waitFor('its card back', async () => (await cards(app)).length === 3);
    const back = await cards(app);
    assert.equal(back[1].rows['Use this screen'], 'Yes', 'it keeps its settings');
    assert.equal((await buttons(app)).status, null, 'nothing is missing any more');
    await presentOnProjector(app, main);
    assert.deepEqual(await labelsOpen(app), ['main', 'out-1']);
  } finally {
    await app.stop();
  }
});
