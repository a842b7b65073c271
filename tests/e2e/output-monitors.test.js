// Two monitors on one X display: the Xorg dummy driver gives several RandR outputs,
// which GTK lists as monitors. Skipped where Xorg or its dummy driver is missing.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { launch, stopAll } from './harness.js';
import { labelsOpen } from './output-support.js';
import { switchToLabel, waitFor } from './support.js';
import { startDummyMonitors } from './dummy-monitors.js';
import { brightFrames, recordArea } from './screen-recording.js';

let display = null;

before(async () => {
  display = await startDummyMonitors({ second: '1280x720' });
});

after(async () => {
  await stopAll();
  display?.stop?.();
});

test('two monitors: listed in order, each output window full screen on its own, overlays on both', async (t) => {
  if (display?.skip) {
    t.skip(display.skip);
    return;
  }
  // The overlays stay long enough to be looked at on a slow machine.
  const app = await launch({ closeDelayMs: 20000 });
  try {
    const monitors = await app.call('list_monitors');
    assert.deepEqual(monitors.map((m) => [m.index, m.width, m.height, m.x, m.y, m.primary]),
      [[0, 1920, 1080, 0, 0, true], [1, 1280, 720, 1920, 0, false]]);
    assert.ok(monitors.every((m) => typeof m.name === 'string' && m.name.length > 0));

    await app.call('open_screen', { label: 'out-1', x: 1920, y: 0 });
    await switchToLabel(app, 'out-1');
    await waitFor('full screen on the second monitor', async () => {
      const [w, h, sx] = await app.script('return [innerWidth, innerHeight, screenX]');
      return w === 1280 && h === 720 && sx === 1920;
    });

    // The same label again with the first monitor's position moves it there.
    await switchToLabel(app, 'main');
    await app.call('open_screen', { label: 'out-1', x: 0, y: 0 });
    await switchToLabel(app, 'out-1');
    await waitFor('moved to the first monitor', async () => {
      const [w, h, sx] = await app.script('return [innerWidth, innerHeight, screenX]');
      return w === 1920 && h === 1080 && sx === 0;
    });
    await switchToLabel(app, 'main');
    await assert.rejects(app.call('open_screen', { label: 'out-1', x: 5, y: 0 }),
      /That screen is not connected any more\. Refresh the list\./);

    await app.call('identify_screens');
    const labels = await waitFor('two overlays', async () => {
      const l = await labelsOpen(app);
      return l.includes('id-0') && l.includes('id-1') ? l : null;
    });
    assert.deepEqual(labels, ['id-0', 'id-1', 'main', 'out-1']);
    await switchToLabel(app, 'id-1');
    // The page's module writes the number once it has run.
    await waitFor('the screen number', async () => (await app.script("return document.getElementById('number').textContent")) === '2');
    const [w, h, sx, sy] = await app.script('return [innerWidth, innerHeight, screenX, screenY]');
    assert.deepEqual([w, h, sx, sy], [426, 240, 1920 + 427, 240]);
    await waitFor('the overlays to close', async () => (await labelsOpen(app)).length === 2, 30000);
  } finally {
    await app.stop();
  }
});

// Recorded as the audience sees it while the window opens and its page loads.
async function recordWhile(app, area, open) {
  const recording = await recordArea(app.display, area);
  try {
    await open();
    await recording.settled(10);
  } finally {
    await recording.stop();
  }
  return recording.frames;
}

test('two monitors: the identification overlay and the projector output open dark, with no bright frame while their pages load', async (t) => {
  if (display?.skip) {
    t.skip(display.skip);
    return;
  }
  const app = await launch();
  try {
    const overlay = await recordWhile(app, { x: 1920 + 427, y: 240, width: 426, height: 240 }, async () => {
      await app.call('identify_screens');
      await waitFor('the overlay', async () => (await labelsOpen(app)).includes('id-1'));
      await switchToLabel(app, 'id-1');
      await waitFor('the screen number', async () => (await app.script("return document.getElementById('number').textContent")) === '2');
      await switchToLabel(app, 'main');
    });
    const output = await recordWhile(app, { x: 1920, y: 0, width: 1280, height: 720 }, async () => {
      await app.call('open_screen', { label: 'out-1', x: 1920, y: 0 });
      await switchToLabel(app, 'out-1');
      await waitFor('the stage', () => app.script("return !!document.querySelector('.stage')"));
      await switchToLabel(app, 'main');
    });
    for (const [what, frames] of [['the overlay', overlay], ['the output', output]]) {
      const { before, after, bright } = brightFrames(frames);
      assert.deepEqual(bright.map(Math.round), [],
        `${what}: no frame brighter than ${before.toFixed(0)} before and ${after.toFixed(0)} after (frames ${frames.map(Math.round).join(' ')})`);
    }
  } finally {
    await app.stop();
  }
});
