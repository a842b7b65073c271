// Memory of the stream window over many distinct slides: the control window sends the
// stream window one new slide after another (four lines of made-up words each, never
// the same twice, as a long service of songs and passages would), and the anonymous
// memory (smaps_rollup "Anonymous": the process's own heap, not the shared libraries and
// fonts that make PSS jump with other processes) of the stream window's web processes is
// read before, after every batch, and after. The output page renews its web process
// after some hundred slides, so each reading is the sum over the window's processes
// (two while a new page takes over) and the memory rises and falls with the renewals:
// the growth is that of the middle of the first readings to the middle of the last
// ones, each taken with one process. Target: growth under 20 MiB over 12,000 slides.
// Run: node bench/e2e/stream-memory.js [slides]   (VL_BINARY picks another build)
import { launch, stopAll } from '../../tests/e2e/harness.js';
import { switchToLabel, waitFor } from '../../tests/e2e/output-support.js';
import { MiB, SLIDE_TEXT, anonymousOf, webProcesses } from './web-process-memory.js';

const SLIDES = Number(process.argv[2] || 12000);
const WARM_UP = 500;
const BATCH = 500;
// After the last slide: how much the window's memory gives back when left idle.
const IDLE_MS = 30000;

// Sends `count` distinct slides from the control window, one per frame, starting at `from`.
const SEND = `
  const [from, count, done] = arguments;
  (async () => {
    const api = await import('app://localhost/js/api.js');
    ${SLIDE_TEXT}
    for (let s = from; s < from + count; s++) {
      const lines = slideLines(s).map((text) => ({ text, lang: 'en' }));
      await api.emitTo('out-stream', 'output:state', {
        columns: [{ ref: '', lines }],
        info: { title: 'Song ' + s },
      });
      await new Promise((r) => requestAnimationFrame(r));
    }
    return true;
  })().then(done, (e) => done(String(e)));`;

// In the stream page: whether it shows slide `s` (its first line ends in " s").
const SHOWS = `
  const [s] = arguments;
  const line = document.querySelector('.layer-lyrics .line');
  return Boolean(line && line.textContent.endsWith(' ' + s));`;

async function send(app, main, from, count) {
  await app.driver.switchTo().window(main);
  await app.driver.manage().setTimeouts({ script: 3600000 });
  const result = await app.driver.executeAsyncScript(SEND, from, count);
  if (result !== true) throw new Error(result);
  // The last slide on the page the window shows now (a renewal may have replaced it).
  // A new page gets the control window's own live state, which these slides bypass:
  // the last one is sent again until it shows.
  const last = from + count - 1;
  await waitFor('the last slide drawn', async () => {
    await switchToLabel(app, 'out-stream', 30000);
    if (await app.script(SHOWS, last).catch(() => false)) return true;
    await app.driver.switchTo().window(main);
    await app.driver.executeAsyncScript(SEND, last, 1);
    return false;
  }, 120000, 500);
  await app.driver.switchTo().window(main);
}

// The stream window's processes: every web process of the run but the control window's.
function streamAnonymous(app, controlPids) {
  let sum = 0;
  let count = 0;
  for (const pid of webProcesses(app)) {
    if (controlPids.has(pid)) continue;
    try {
      sum += anonymousOf(pid);
      count += 1;
    } catch { /* ended while read */ }
  }
  return { bytes: sum, count };
}

try {
  const app = await launch();
  try {
    const main = await app.driver.getWindowHandle();
    const controlPids = new Set(webProcesses(app));
    await app.api('openStreamWindow');
    await switchToLabel(app, 'out-stream');

    await send(app, main, 0, WARM_UP);
    const start = streamAnonymous(app, controlPids).bytes;
    const elementCount = async () => {
      await switchToLabel(app, 'out-stream');
      const n = await app.script('return document.getElementsByTagName("*").length');
      await app.driver.switchTo().window(main);
      return n;
    };
    const elements = await elementCount();
    let peak = start;
    const readings = [];
    const single = [];
    const t0 = Date.now();
    for (let from = WARM_UP; from < WARM_UP + SLIDES; from += BATCH) {
      await send(app, main, from, Math.min(BATCH, WARM_UP + SLIDES - from));
      const now = streamAnonymous(app, controlPids);
      peak = Math.max(peak, now.bytes);
      if (now.count === 1) single.push(now.bytes);
      readings.push(`${(now.bytes / MiB).toFixed(0)}${now.count > 1 ? `(${now.count})` : ''}`);
    }
    const end = streamAnonymous(app, controlPids).bytes;
    const seconds = (Date.now() - t0) / 1000;
    await new Promise((r) => setTimeout(r, IDLE_MS));
    const idle = streamAnonymous(app, controlPids).bytes;
    const elementsAfter = await elementCount();
    const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
    const ends = Math.max(1, Math.min(4, Math.floor(single.length / 2)));
    const first = median(single.slice(0, ends));
    const last = median(single.slice(-ends));
    const growth = (last - first) / MiB;
    console.log(`stream window over ${SLIDES} distinct slides (after ${WARM_UP} to warm up, ${seconds.toFixed(0)} s): `
      + `growth ${growth.toFixed(1)} MiB (target under 20 MiB: middle of the first ${ends} readings `
      + `${(first / MiB).toFixed(1)} MiB, of the last ${ends} ${(last / MiB).toFixed(1)} MiB anonymous); `
      + `${(start / MiB).toFixed(1)} MiB after the warm-up, ${(end / MiB).toFixed(1)} MiB at the end, `
      + `peak ${(peak / MiB).toFixed(1)} MiB, ${(idle / MiB).toFixed(1)} MiB after ${IDLE_MS / 1000} s idle; `
      + `elements ${elements} -> ${elementsAfter}`);
    console.log(`MiB after each ${BATCH} slides (processes, where more than one): ${readings.join(' ')}`);
    process.exitCode = growth < 20 ? 0 : 1;
  } finally {
    await app.stop();
  }
} finally {
  await stopAll();
}
