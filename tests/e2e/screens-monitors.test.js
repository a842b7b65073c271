// The screen manager with two monitors (the Xorg dummy driver): with nothing
// marked the Output button opens the monitor that is not the control display,
// the previews take its shape, and each screen can be added and removed while
// presenting.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, stopAll } from './harness.js';
import { labelsOpen } from './output-support.js';
import { waitFor } from './support.js';
import { startDummyMonitors } from './dummy-monitors.js';
import { buttons, cards, choose, openScreensTab } from './screens-support.js';

let monitors = { skip: 'not started' };
before(async () => {
  monitors = await startDummyMonitors({ second: '1280x1024' });
});
after(async () => {
  await stopAll();
  monitors.stop?.();
});

// The preview box's aspect ratio ("1.25" or "1.25 / 1") as a number.
const previewAspect = (app) => app.script(`
  const [a, b = 1] = document.querySelector('.live-monitor').style.aspectRatio.split('/').map(Number);
  return a / b;`);

test('two monitors: Output opens and marks the second one, a screen is added and removed while presenting', async (t) => {
  if (monitors.skip) {
    t.skip(monitors.skip);
    return;
  }
  const app = await launch();
  try {
    await openScreensTab(app);
    await waitFor('three cards', async () => (await cards(app)).length === 3);
    let shown = await cards(app);
    assert.deepEqual(shown.map((c) => [c.title, c.hint.split(' · ')[1] ?? c.hint, c.chips]), [
      ['Screen 1', '1920×1080', ['Control display']],
      ['Screen 2', '1280×1024', []],
      ['Stream window', '1920×1080 window', []],
    ]);

    await app.script("document.getElementById('btn-output').click()");
    await waitFor('the second monitor\'s window', async () => (await labelsOpen(app)).includes('out-1'));
    assert.equal(await app.script("return document.querySelector('.modal-backdrop')"), null,
      'a screen apart from the control window\'s opens without a question');
    assert.deepEqual(await labelsOpen(app), ['main', 'out-1']);
    await waitFor('the toolbar', async () => (await buttons(app)).output === 'true');
    shown = await cards(app);
    assert.equal(shown[1].rows['Use this screen'], 'Yes', 'the opened monitor is now marked');
    assert.equal(shown[1].open, true);
    assert.equal(shown[0].rows['Use this screen'], 'No');
    const stored = JSON.parse(await app.script("return localStorage.getItem('screens')"));
    assert.deepEqual(Object.values(stored), [{ on: true }]);
    assert.match(Object.keys(stored)[0], /\|1920,0\|1280x1024$/);
    assert.equal(await previewAspect(app), 1.25);

    // Marked while presenting: opens at once. Unmarked: closes just that one.
    await choose(app, 2, 'Use this window', 'Yes');
    await waitFor('the stream window', async () => (await labelsOpen(app)).includes('out-stream'));
    assert.equal(await previewAspect(app), 1.25, 'the first open monitor decides the shape');
    await choose(app, 1, 'Use this screen', 'No');
    await waitFor('the monitor window closed', async () => !(await labelsOpen(app)).includes('out-1'));
    assert.deepEqual(await labelsOpen(app), ['main', 'out-stream']);
    await waitFor('the stream shape', async () => Math.abs((await previewAspect(app)) - 16 / 9) < 1e-4);
    assert.equal((await buttons(app)).output, 'true');

    await app.script("document.getElementById('btn-screens-stop').click()");
    await waitFor('everything closed', async () => (await labelsOpen(app)).length === 1);
    await waitFor('the toolbar', async () => (await buttons(app)).output === 'false');
    assert.deepEqual(await buttons(app), { output: 'false', start: false, stop: true, status: null });
  } finally {
    await app.stop();
  }
});
