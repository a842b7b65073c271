// Scripted timings of the theme editor in the real program:
//   drag    a real pointer drag (xdotool) of the front layer on the canvas: from each
//           pointer event's arrival in the page to the end of the first frame in which the
//           preview shows the layer at its new place (target: median under 16 ms)
//   change  a typed value in the properties pane (the front layer's Left) -> the stream
//           window showing the layer there: from the field's change to the end of the
//           stream window's first frame with it. The quarter-second save delay is left
//           out: the pending save is flushed at once (target: median under 50 ms)
// Times are epoch milliseconds taken in the pages, so the WebDriver round trips are not counted.
// Run: node bench/e2e/theme-editor.js [moves] [changes]   (VL_BINARY picks another build)
import { launch, stopAll } from '../../tests/e2e/harness.js';
import { openStreamWindow } from '../../tests/e2e/screens-support.js';
import {
  clickButton, controlWindowToFront, openTab, pageToScreen, scriptIn, songLive, waitFor,
} from '../../tests/e2e/support.js';
import { summary } from '../stats.mjs';

const MOVES = Number(process.argv[2] || 60);
const CHANGES = Number(process.argv[3] || 30);

// Records the frames after each change of the elements under `selector` that show
// what is awaited: with `want` null, the front layer at a new left edge; else the
// group's left edge at `want`. With `pointerSelector`, the time stamps of pointer
// moves on that element too.
const PROBE = `
  const [selector, want, pointerSelector] = arguments;
  const epoch = (t) => performance.timeOrigin + t;
  let lastLeft = null;
  const shows = () => {
    if (want !== null) return document.querySelector('.layer-group')?.style.left === want;
    const left = document.querySelector(selector).lastElementChild?.style.left ?? null;
    const moved = left !== lastLeft;
    lastLeft = left;
    return moved;
  };
  window.__bench = { frames: [], pointer: [], pending: false };
  if (pointerSelector) {
    // When the page gets the event, before any handler: the engine's own time stamps of
    // pointer events run on another clock, up to tens of milliseconds ahead of the page's.
    const target = document.querySelector(pointerSelector);
    window.addEventListener('pointermove', (e) => {
      if (target.contains(e.target)) window.__bench.pointer.push(epoch(performance.now()));
    }, true);
  }
  window.__benchObserver?.disconnect();
  window.__benchObserver = new MutationObserver(() => {
    const b = window.__bench;
    if (b.pending) return;
    b.pending = true;
    // A task queued from the frame's callback runs once that frame's rendering is done.
    requestAnimationFrame(() => setTimeout(() => {
      b.pending = false;
      if (shows()) b.frames.push(epoch(performance.now()));
    }, 0));
  });
  window.__benchObserver.observe(document.querySelector(selector), { attributes: true, childList: true, subtree: true });
  return true;`;

async function benchDrag(app) {
  await clickButton(app, 'Position', '#theme-form');
  // Room to move: the front layer (a wide group) narrowed to 60 % first.
  await app.script(`const field = document.querySelector('#theme-form input[aria-label="Width"]');
    field.value = '60'; field.dispatchEvent(new Event('change'));`);
  const box = await app.script(`const item = [...document.querySelectorAll('.canvas-item')].pop();
    const r = item.getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2];`);
  await controlWindowToFront(app);
  const toScreen = await pageToScreen(app);
  const [sx, sy] = toScreen(box[0], box[1]);
  // The preview's front layer has moved when its left edge differs from the one last seen.
  await app.script(PROBE, '#theme-preview .layer-host', null, '.canvas-overlay');
  app.x11('xdotool', ['mousemove', '--sync', String(sx), String(sy), 'mousedown', '1']);
  const times = [];
  // Back and forth between 8 and 68 pixels to the right, 3 pixels a step: past the
  // snapping distance of the start, short of the next lines.
  for (let i = 0; times.length < MOVES; i++) {
    const offset = 8 + (Math.floor(i / 20) % 2 ? 20 - (i % 20) : i % 20) * 3;
    const before = await app.script('return [window.__bench.pointer.length, window.__bench.frames.length]');
    app.x11('xdotool', ['mousemove', '--sync', String(sx + offset), String(sy)]);
    const pair = await waitFor('the moved layer painted', () => app.script(`const b = window.__bench;
      return b.pointer.length > ${before[0]} && b.frames.length > ${before[1]} && !b.pending
        ? [b.pointer[${before[0]}], b.frames[b.frames.length - 1]] : null;`), 5000, 5).catch(() => null);
    if (pair) times.push(pair[1] - pair[0]);
  }
  app.x11('xdotool', ['mouseup', '1']);
  return summary(times);
}

async function benchChange(app, stream, main) {
  await clickButton(app, 'Position', '#theme-form');
  const times = [];
  // Whole numbers: the field keeps its values on steps of 0.5.
  const start = Math.max(1, Math.round(Number(await app.script("return document.querySelector('#theme-form input[aria-label=\"Left\"]').value"))));
  // Untimed first: the stream window then shows `start`, whatever the drag left unsaved,
  // so each timed value differs from what it shows.
  for (let round = -1; times.length < CHANGES; round++) {
    const left = round % 2 ? start : start - 1;
    await app.driver.switchTo().window(stream);
    await app.script(PROBE, '.layer-host', `${(1920 * left) / 100}px`, null);
    await app.driver.switchTo().window(main);
    const t0 = await app.script(`const field = document.querySelector('#theme-form input[aria-label="Left"]');
      field.value = arguments[0];
      const t0 = performance.timeOrigin + performance.now();
      field.dispatchEvent(new Event('change'));
      window.dispatchEvent(new Event('pagehide')); // the pending save goes now, not after the delay
      return t0;`, String(left));
    const shown = round < 0
      ? `return document.querySelector('.layer-group')?.style.left === '${(1920 * left) / 100}px' || null`
      : 'return window.__bench.frames[0] ?? null';
    const frame = await waitFor('the stream window showing the change', () => scriptIn(app, stream, main, shown), 10000, 10);
    if (round >= 0) times.push(frame - t0);
  }
  return summary(times);
}

async function main() {
  const app = await launch();
  try {
    const control = await app.driver.getWindowHandle();
    const stream = await openStreamWindow(app);
    await songLive(app);
    await waitFor('the song on the stream window', () => scriptIn(app, stream, control, "return !!document.querySelector('.layer-lyrics .line')"));
    await openTab(app, 'themes');
    await waitFor('the first theme open', () => app.script("return document.querySelectorAll('#layers-host .layer-row').length > 0"), 20000);
    const drag = await benchDrag(app);
    const change = await benchChange(app, stream, control);
    console.log(JSON.stringify({ dragToPaintMs: drag, propertyToStreamMs: change }, null, 2));
  } finally {
    await app.stop();
    await stopAll();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
