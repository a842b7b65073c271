// Every live action timed on the glass, beside the floor of the live path in the
// same run. build/screen_latency sends real key presses and clicks (X test
// extension) and reads the stream window's text on the X screen until it changes:
//   floor  a key in a bare window of the same engine -> a host message -> a second
//          window (its own web process) changes its text (screen_latency live)
//   slide  Right or Left in the Songs tab's slides -> the stream window's lyrics
//   verse  a click on a verse, three versions side by side (Auto-live) -> the stream window
//   item   Right in the Events tab's Slides pane -> the next run-sheet item on the stream window
//   psalm  a click on Psalm 119 (and back on 118), three versions -> the Bible tab's verse
//          list changed in the control window
// The X screen is two 1920x1080 monitors side by side: the control window on the
// first, the stream window on the second. Rounds alternate the floor and the program;
// each key or click comes a gap after the last change showed (700 ms: the slide's
// fade has ended), the same for both.
// Run: node bench/e2e/live-glass.js [rounds] [samples] [gap ms]   (VL_BINARY picks another build)
import path from 'node:path';
import { Key } from 'selenium-webdriver';
import { ensureDisplay, launch, stopAll } from '../../tests/e2e/harness.js';
import { controlWindowToFront, openTab, songLive, waitFor } from '../../tests/e2e/support.js';
import {
  copyBundledBible, listRow, openBibleTab, openChapter, pickerText, toggleVersion, versesTitle, waitChapter,
} from '../../tests/e2e/bible-support.js';
import {
  controlScreen, LIVE_FLOOR, liveFloor, load, openStream, printRun, rectOf, screenLatency, streamArea,
  twoMonitors,
} from './glass.js';

const ROUNDS = Number(process.argv[2] || 3);
const SAMPLES = Number(process.argv[3] || 20);
const GAP_MS = String(Number(process.argv[4] || 700));
const STEP_ITEMS = 200;

async function prepareSlides(app, s) {
  await controlWindowToFront(app);
  await songLive(app);
  s.slideArea = await streamArea(app, s);
}

const slideSteps = (display, s) => screenLatency(display, ['keys', s.slideArea, GAP_MS,
  ...Array.from({ length: SAMPLES }, (_, i) => (i % 2 ? 'Left' : 'Right'))]).times;

async function prepareVerses(app, s) {
  await controlWindowToFront(app);
  await openBibleTab(app);
  if (await versesTitle(app) !== 'John 3') await openChapter(app, 'John', 3, 'bbe');
  await app.driver.findElement({ css: '#verses-body .row[data-index="0"]' }).click();
  s.verseArea = await streamArea(app, s);
  const control = await controlScreen(app);
  // Verses 2 and 3 in turn, both in view below the first.
  const rows = [];
  for (const index of [1, 2]) {
    const r = await rectOf(app, `#verses-body .row[data-index="${index}"]`);
    rows.push(control.point(r.x + r.w / 2, r.y + Math.min(r.h / 2, 20)));
  }
  s.versePoints = Array.from({ length: SAMPLES }, (_, i) => rows[i % 2]);
}

const verseClicks = (display, s) => screenLatency(display, ['clicks', s.verseArea, GAP_MS, ...s.versePoints]).times;

async function prepareChapters(app, s) {
  await controlWindowToFront(app);
  await openBibleTab(app);
  await openChapter(app, 'Psalms', 118, 'bbe');
  await listRow(app, 'chapters-body', 118);
  const control = await controlScreen(app);
  const points = [];
  for (const index of [118, 117]) {
    const r = await rectOf(app, `#chapters-body .row[data-index="${index}"]`);
    points.push(control.point(r.x + r.w / 2, r.y + r.h / 2));
  }
  s.chapterPoints = Array.from({ length: 2 * SAMPLES }, (_, i) => points[i % 2]);
  s.chapterArea = control.area(await rectOf(app, '#verses-body'));
}

// Only the clicks that open Psalm 119 count; those back to Psalm 118 set up the next.
const chapterClicks = (display, s) => screenLatency(display, ['clicks', s.chapterArea, GAP_MS, ...s.chapterPoints])
  .times.filter((_, i) => i % 2 === 0);

async function planSteps(app) {
  const id = await app.api('createEvent', { name: 'Steps' });
  await app.driver.executeAsyncScript(`
    const [id, count, done] = arguments;
    import('app://localhost/js/api.js').then(async (api) => {
      for (let i = 0; i < count; i++) await api.addEventItem(id, { kind: 'slide', body: 'Item ' + i + ' of the service' });
    }).then(() => done(true), (e) => done(String(e)));`, id, STEP_ITEMS);
}

async function prepareItems(app, s) {
  await controlWindowToFront(app);
  await openTab(app, 'events');
  await waitFor('the Steps event', () => app.script(
    "return document.querySelectorAll('#events-list-body .row').length === 1"), 30000);
  await app.driver.findElement({ css: '#events-list-body .row[data-index="0"]' }).click();
  await waitFor('its first item shown', () => app.script(
    "return document.querySelectorAll('#ev-slides-body .row').length === 1"), 30000);
  await app.driver.findElement({ css: '#ev-slides-body .row' }).click(); // Auto-live puts it live
  s.itemArea = await streamArea(app, s);
}

const itemSteps = (display, s) => screenLatency(display, ['keys', s.itemArea, GAP_MS,
  ...Array.from({ length: SAMPLES }, () => 'Right')]).times;


try {
  const display = await ensureDisplay({ width: 3840, height: 1080 });
  twoMonitors(display);
  const app = await launch({
    prepare: (dir) => copyBundledBible(path.join(dir, 'bibles', 'bbe.sqlite'), { title: 'Bench English', abbr: 'BBE' }),
  });
  try {
    const main = await app.driver.getWindowHandle();
    await planSteps(app);
    await openBibleTab(app);
    await waitChapter(app, 'Genesis 1');
    await toggleVersion(app, 'KJV');
    await toggleVersion(app, 'WEB');
    if (await pickerText(app) !== 'BBE + KJV + WEB') throw new Error(`versions chosen: ${await pickerText(app)}`);
    const s = await openStream(app, main);
    const actions = [
      ['slide step (Right/Left) -> stream window', prepareSlides, slideSteps],
      ['verse click, 3 versions -> stream window', prepareVerses, verseClicks],
      ['Right -> next run-sheet item on the stream window', prepareItems, itemSteps],
      ['Psalm 119 opened, 3 versions -> Bible tab verse list', prepareChapters, chapterClicks],
    ];
    const times = { [LIVE_FLOOR]: [] };
    for (const [name] of actions) times[name] = [];
    const loads = [];
    for (let round = 0; round < ROUNDS; round++) {
      loads.push(load());
      times[LIVE_FLOOR].push(...liveFloor(display, SAMPLES, GAP_MS));
      for (const [name, prepare, measure] of actions) {
        await prepare(app, s);
        times[name].push(...measure(display, s));
      }
    }
    printRun(loads, times);
  } finally {
    await app.stop();
  }
} finally {
  await stopAll();
}
