// Scripted timings of the Events tab in the real program:
//   open  Down or Up in the events list -> the 200-item run sheet of the event it
//         selects painted (songs, Bible passages, text slides, clocks and timers)
//   step  Right Arrow in the Slides pane -> the next item (one slide each) painted in
//         the stream window
// Times run from the key event's own time stamp in the page to the end of the first
// frame rendered after the change (a task queued from that frame's animation
// callback), so the WebDriver round trip is not counted.
// Run: node bench/e2e/events-ui.js [opens] [steps]   (VL_BINARY picks another build)
import { Key } from 'selenium-webdriver';
import { launch, stopAll } from '../../tests/e2e/harness.js';
import { switchToLabel, waitFor } from '../../tests/e2e/support.js';
import { summary } from '../stats.mjs';
import { stepOnStream } from './stream-steps.js';

const OPENS = Number(process.argv[2] || 30);
const STEPS = Number(process.argv[3] || 60);
const ITEMS = 200;

// Records key time stamps, and the end of the first frame after each change of the
// element `selector` once a key was pressed, as epoch milliseconds.
const KEY_FRAME_PROBE = `
  const [selector] = arguments;
  const epoch = (t) => performance.timeOrigin + t;
  window.__bench = { keys: [], frames: [], armed: false };
  if (!window.__benchKeys) {
    window.__benchKeys = true;
    document.addEventListener('keydown', (e) => {
      window.__bench.keys.push(epoch(e.timeStamp));
      window.__bench.armed = true;
    }, true);
  }
  window.__benchObserver?.disconnect();
  window.__benchObserver = new MutationObserver(() => {
    if (!window.__bench.armed) return;
    window.__bench.armed = false;
    requestAnimationFrame(() => setTimeout(() => window.__bench.frames.push(epoch(performance.now())), 0));
  });
  window.__benchObserver.observe(document.querySelector(selector), { childList: true, subtree: true, characterData: true });
  return true;`;

async function planEvents(app) {
  const songs = (await app.api('searchSongs', '', null)).slice(0, 20);
  const big = await app.api('createEvent', { name: 'Two hundred items' });
  const kinds = [
    (i) => ({ kind: 'song', song_id: songs[i % songs.length].id }),
    (i) => ({ kind: 'bible', translations: ['kjv'], book: 'PSA', chapter: 1 + (i % 150), verse_start: 1, verse_end: 3 }),
    (i) => ({ kind: 'slide', title: `Notice ${i}`, body: `Notice number ${i}\n\nSecond slide` }),
    () => ({ kind: 'clock', clock_format: '24h' }),
    (i) => ({ kind: 'timer', timer_mode: 'down', duration_secs: 60 + i }),
  ];
  await app.driver.executeAsyncScript(`
    const [big, items, done] = arguments;
    import('app://localhost/js/api.js').then(async (api) => {
      for (const item of items) await api.addEventItem(big, item);
    }).then(() => done(true), (e) => done(String(e)));`,
  big, Array.from({ length: ITEMS }, (_, i) => kinds[i % kinds.length](i)));
  const steps = await app.api('createEvent', { name: 'Steps' });
  await app.driver.executeAsyncScript(`
    const [id, count, done] = arguments;
    import('app://localhost/js/api.js').then(async (api) => {
      for (let i = 0; i < count; i++) await api.addEventItem(id, { kind: 'slide', body: 'Item ' + i + ' of the service' });
    }).then(() => done(true), (e) => done(String(e)));`, steps, ITEMS);
}

async function showEventsTab(app) {
  for (const tab of ['songs', 'events']) {
    await waitFor(`the ${tab} tab`, async () => {
      await app.script(`document.getElementById('tab-${tab}').click()`);
      return app.script(`return document.getElementById('tab-${tab}').getAttribute('aria-selected') === 'true'`);
    }, 30000);
  }
  await waitFor('the events listed', () => app.script(
    "return document.querySelectorAll('#events-list-body .row').length === 2"), 30000);
  // The visit ends with the keyboard in the run sheet; keys sent before that could land anywhere.
  await waitFor('the run sheet focused', () => app.script(
    "return !!document.activeElement?.closest('#runsheet-body')"), 30000);
}

const runSheetTitle = (app) => app.script("return document.getElementById('runsheet-title').textContent");
const indexOfEvent = (app, name) => app.script(
  "return [...document.querySelectorAll('#events-list-body .row')].findIndex((r) => r.querySelector('.event-name').textContent === arguments[0])", name);

async function benchOpen(app) {
  await app.driver.findElement({ css: '#events-list-body .row[data-index="0"]' }).click();
  await app.script(KEY_FRAME_PROBE, '#runsheet-body');
  const bigAt = await indexOfEvent(app, 'Two hundred items');
  const times = [];
  let at = 0;
  while (times.length < OPENS) {
    const key = at === 0 ? Key.ARROW_DOWN : Key.ARROW_UP;
    at = 1 - at;
    const before = await app.script('return window.__bench.frames.length');
    await app.driver.actions().sendKeys(key).perform();
    const frame = await waitFor('the run sheet painted', () => app.script(
      `const b = window.__bench; return b.frames.length > ${before} ? b.frames[${before}] : null`), 30000, 10);
    const pressed = await app.script('return window.__bench.keys[window.__bench.keys.length - 1]');
    if (at === bigAt) times.push(frame - pressed);
    // The slides of the first item load after the run sheet; let them settle before the next key.
    await new Promise((r) => setTimeout(r, 150));
  }
  return times;
}

async function benchStep(app) {
  const main = await app.driver.getWindowHandle();
  await app.api('openStreamWindow');
  const stream = await switchToLabel(app, 'out-stream');
  await app.driver.switchTo().window(main);
  await app.driver.findElement({ css: `#events-list-body .row[data-index="${await indexOfEvent(app, 'Steps')}"]` }).click();
  await waitFor('the Steps run sheet', async () => (await runSheetTitle(app)) === 'Steps', 30000);
  await waitFor('its first item shown', () => app.script(
    "return document.querySelectorAll('#ev-slides-body .row').length === 1"), 30000);
  await app.driver.findElement({ css: '#ev-slides-body .row' }).click(); // Auto-live puts it live
  await app.driver.switchTo().window(stream);
  await waitFor('the first item on the stream window', () => app.script(
    "return document.querySelector('.layer-lyrics .line')?.textContent === 'Item 0 of the service'"), 30000);
  await app.driver.switchTo().window(main);
  await app.script(KEY_FRAME_PROBE, '#ev-slides-body');
  const { keys, frames } = await stepOnStream(app, {
    main,
    stream,
    steps: STEPS,
    keyOf: () => Key.ARROW_RIGHT,
    settled: `return document.querySelector('.layer-lyrics .line')?.textContent === 'Item ${STEPS} of the service'`,
  });
  // Each step can bring a second state (the next item's text for the stage screens); count the first.
  return keys.map((key) => frames.find((f) => f > key) - key);
}

try {
  const app = await launch();
  try {
    await planEvents(app);
    await showEventsTab(app);
    const report = (what, xs) => console.log(`${what}: ${JSON.stringify(summary(xs))} ms`);
    report(`key -> ${ITEMS}-item run sheet painted (target under 100 ms)`, await benchOpen(app));
    report('Right Arrow -> the next item painted in the stream window (target median under 50 ms)', await benchStep(app));
  } finally {
    await app.stop();
  }
} finally {
  await stopAll();
}
