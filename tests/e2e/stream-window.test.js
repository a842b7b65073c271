// The stream window as the operator meets it on one 1920×1080 screen: it opens
// without taking the keyboard, so the arrow keys pressed for real keep stepping
// the slides, and its page measures exactly 1920×1080 although the window
// manager would rather fit the framed window on the screen; the control window's
// preview follows what the stream window painted. The program draws
// its windows to the X server through blocks of shared memory of at most two
// frames of the screen.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { launch, programPids, stopAll } from './harness.js';
import { choose, openScreensTab, openStreamWindow } from './screens-support.js';
import { previewLines } from './songs-support.js';
import {
  activateControlWindow, activeWindowName, scriptIn, sleep, songLive, switchToLabel, waitFor, windowNameAt,
} from './support.js';

after(stopAll);

// The size of the X window with this exact title, as the X server has it.
function windowSize(app, title) {
  const id = app.x11('xdotool', ['search', '--name', `^${title}$`]).trim().split('\n')[0];
  const info = app.x11('xwininfo', ['-id', id]);
  return [Number(/Width: (\d+)/.exec(info)[1]), Number(/Height: (\d+)/.exec(info)[1])];
}

// The sizes in bytes of the System V shared memory blocks the program's own process has mapped.
function sharedMemoryBlocks(app) {
  const pid = programPids(app.dataHome).find((p) => fs.readFileSync(`/proc/${p}/comm`, 'utf8').startsWith('vesperlumen'));
  return fs.readFileSync(`/proc/${pid}/maps`, 'utf8').split('\n').filter((line) => /\bSYSV[0-9a-f]+\b/.test(line))
    .map((line) => line.split(' ')[0].split('-').map((a) => parseInt(a, 16))).map(([from, to]) => to - from);
}

test('the stream window opens without the keyboard, 1920×1080, and real arrow keys still step the slides', async () => {
  const app = await launch();
  try {
    const main = await app.driver.getWindowHandle();
    await openScreensTab(app);
    await choose(app, 1, 'Use this window', 'Yes');

    // "Morning Light" live from the Songs tab; the focus stays in its slide list.
    await songLive(app);
    assert.equal(activeWindowName(app), 'VesperLumen');

    await app.script("document.getElementById('btn-output').click()");
    // Seen before the driver switches to it, which brings it to the front.
    await waitFor('the stream window shown', () => app.x11('xdotool', ['search', '--onlyvisible', '--name', '^VesperLumen Stream$']).trim());
    await waitFor('its card presenting', () => app.script(
      "return [...document.querySelectorAll('#screens-body .chip')].some((c) => c.textContent === 'Presenting')"));
    assert.equal(windowNameAt(app, 960, 540), 'VesperLumen', 'the stream window lies behind the control window');
    const stream = await switchToLabel(app, 'out-stream');
    const streamLine = () => scriptIn(app, stream, main, "return document.querySelector('.layer-lyrics .line')?.textContent ?? null");
    await waitFor('the first slide on the stream window', async () => (await streamLine()) === 'Morning light is on the hill,');
    await sleep(500); // a window manager that hands over the focus has done so by now
    assert.equal(activeWindowName(app), 'VesperLumen', 'the control window keeps the keyboard');

    await app.driver.switchTo().window(stream);
    assert.deepEqual(await app.script('return [window.innerWidth, window.innerHeight]'), [1920, 1080]);
    assert.deepEqual(windowSize(app, 'VesperLumen Stream'), [1920, 1080]);
    await app.driver.switchTo().window(main);
    console.log('# screenshot with the stream window open:', await app.screenshot('stream-window'));

    // Real key presses reach whichever window has the keyboard.
    app.x11('xdotool', ['key', 'Right']);
    await waitFor('the chorus on the stream window', async () => (await streamLine()) === 'Sing, my heart, sing,');
    // The Live pane's preview follows once the stream window has painted it.
    await waitFor('the chorus in the preview', async () => (await previewLines(app))[0] === 'Sing, my heart, sing,');
    app.x11('xdotool', ['key', 'Left']);
    await waitFor('the first verse again', async () => (await streamLine()) === 'Morning light is on the hill,');

    // Opening it again while it is open gives it back its size, still without the keyboard.
    await app.call('open_stream_window');
    await sleep(500);
    assert.equal(activeWindowName(app), 'VesperLumen');
    await app.driver.switchTo().window(stream);
    assert.deepEqual(await app.script('return [window.innerWidth, window.innerHeight]'), [1920, 1080]);
    await app.driver.switchTo().window(main);
    app.x11('xdotool', ['key', 'Right']);
    await waitFor('the chorus again', async () => (await streamLine()) === 'Sing, my heart, sing,');
  } finally {
    await app.stop();
  }
});

test('the windows are drawn through shared memory blocks of at most two full-HD frames', async () => {
  const app = await launch();
  try {
    const main = await app.driver.getWindowHandle();
    const stream = await openStreamWindow(app);
    await songLive(app);
    const streamLine = () => scriptIn(app, stream, main, "return document.querySelector('.layer-lyrics .line')?.textContent ?? null");
    await waitFor('the first slide on the stream window', async () => (await streamLine()) === 'Morning light is on the hill,');
    await activateControlWindow(app);
    // Whole slides drawn on both windows, fades included: cairo's first block for
    // such an upload used to be eight frames (64 MiB).
    for (const [key, line] of [['Right', 'Sing, my heart, sing,'], ['Right', 'Noon is bright upon the road,'], ['Left', 'Sing, my heart, sing,']]) {
      app.x11('xdotool', ['key', key]);
      await waitFor(`"${line}" on the stream window`, async () => (await streamLine()) === line);
      await sleep(600);
    }
    const blocks = sharedMemoryBlocks(app);
    const twoFrames = 16 * 1024 * 1024; // a 1920×1080 frame of 4-byte pixels, to the next power of two, twice
    assert.ok(blocks.every((bytes) => bytes <= twoFrames), `blocks of ${blocks.map((b) => b / 1048576).join(', ')} MiB`);
  } finally {
    await app.stop();
  }
});
