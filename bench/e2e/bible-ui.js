// Scripted timings of the Bible tab in the real program:
//   verse    a click on a verse (Auto-live on) -> the stream window painted with it
//   chapter  Psalm 119 (176 verses) opened in three versions -> the verse list painted
// Times run from the event's own time stamp in the page (the click, or the chapter
// row's selection) to the end of the first frame rendered after the change (a task
// queued from that frame's animation callback), so the WebDriver round trip is not
// counted. The third version is a copy of a bundled one under another name.
// Run: node bench/e2e/bible-ui.js [clicks] [opens]   (VL_BINARY picks another build)
import path from 'node:path';
import { launch, stopAll } from '../../tests/e2e/harness.js';
import { switchToLabel, waitFor } from '../../tests/e2e/output-support.js';
import { summary } from '../stats.mjs';
import { stepOnStream } from './stream-steps.js';
import {
  copyBundledBible, listRow, openBibleTab, openChapter, pickerText, toggleVersion, verseRow, waitChapter,
} from '../../tests/e2e/bible-support.js';

const CLICKS = Number(process.argv[2] || 60);
const OPENS = Number(process.argv[3] || 30);

const report = (what, xs) => console.log(`${what}: ${JSON.stringify(summary(xs))} ms`);

// Control window: the time stamps of clicks; the frame after each change of the verse list.
const PROBE = `
  window.__bench = { clicks: [], frames: [] };
  const epoch = (t) => performance.timeOrigin + t;
  document.addEventListener('click', (e) => window.__bench.clicks.push(epoch(e.timeStamp)), true);
  new MutationObserver(() => {
    if (window.__bench.pending) return;
    window.__bench.pending = true;
    requestAnimationFrame(() => setTimeout(() => {
      window.__bench.pending = false;
      window.__bench.frames.push(epoch(performance.now()));
    }, 0));
  }).observe(document.getElementById('verses-body'), { childList: true, subtree: true });
  return true;`;

async function benchVerseClicks(app, main) {
  await app.api('openStreamWindow');
  const stream = await switchToLabel(app, 'out-stream');
  await app.driver.switchTo().window(main);
  await openChapter(app, 'John', 3, 'bbe');
  await app.driver.findElement({ css: '#verses-body .row[data-index="0"]' }).click();
  await app.driver.switchTo().window(stream);
  await waitFor('a verse on the stream window', () => app.script(
    "return document.querySelectorAll('.layer-lyrics .line').length > 0"), 10000);
  await app.driver.switchTo().window(main);
  await app.script(PROBE);
  const { keys: clicks, frames } = await stepOnStream(app, {
    main,
    stream,
    steps: CLICKS,
    stamps: 'clicks',
    act: async (i) => {
      // Only the verses near the view exist: verseRow scrolls to it.
      await (await verseRow(app, 2 + (i % 20))).click();
    },
  });
  if (frames.length !== clicks.length) throw new Error(`${clicks.length} clicks but ${frames.length} frames`);
  return clicks.map((click, i) => frames[i] - click);
}

// Psalm 118 and 119 in turn, by a click on the chapter row; timed to the first frame
// that shows the new verses (176 of them for Psalm 119).
async function benchPsalm119(app) {
  await openChapter(app, 'Psalms', 1, 'bbe');
  await (await listRow(app, 'chapters-body', 117)).click();
  await waitChapter(app, 'Psalms 118');
  const times = [];
  for (let i = 0; i < OPENS; i++) {
    const target = i % 2 === 0 ? 119 : 118;
    await app.script('window.__bench.frames = []; window.__bench.clicks = [];');
    await (await listRow(app, 'chapters-body', target - 1)).click();
    await waitChapter(app, `Psalms ${target}`);
    const [click, frame] = await waitFor('the chapter painted', () => app.script(`
      const b = window.__bench;
      return b.frames.length ? [b.clicks[0], b.frames[0]] : null;`), 10000, 10);
    if (target === 119) times.push(frame - click);
    await new Promise((r) => setTimeout(r, 200));
  }
  return times;
}

try {
  const app = await launch({
    prepare: (dir) => copyBundledBible(path.join(dir, 'bibles', 'bbe.sqlite'), { title: 'Bench English', abbr: 'BBE' }),
  });
  try {
    const main = await app.driver.getWindowHandle();
    await openBibleTab(app);
    await waitChapter(app, 'Genesis 1');
    // The copy sorts first by name, so it is the first version; the bundled two join it.
    await toggleVersion(app, 'KJV');
    await toggleVersion(app, 'WEB');
    if (await pickerText(app) !== 'BBE + KJV + WEB') throw new Error(`versions chosen: ${await pickerText(app)}`);
    report('verse click -> stream window painted (3 versions)', await benchVerseClicks(app, main));
    report('Psalm 119 opened in 3 versions -> verse list painted', await benchPsalm119(app));
  } finally {
    await app.stop();
  }
} finally {
  await stopAll();
}
