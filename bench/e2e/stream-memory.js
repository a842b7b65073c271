// Memory of the stream window's web process over many distinct slides: the control
// window sends the stream window one new slide after another (four lines of made-up
// words each, never the same twice, as a long service of songs and passages would),
// and the web process's anonymous memory (smaps_rollup "Anonymous": its own heap, not
// the shared libraries and fonts that make PSS jump with other processes) is read
// before and after. Target: growth under 20 MiB over 12,000 slides.
// Run: node bench/e2e/stream-memory.js [slides]   (VL_BINARY picks another build)
import { launch, stopAll } from '../../tests/e2e/harness.js';
import { switchToLabel, waitFor } from '../../tests/e2e/output-support.js';
import { MiB, SLIDE_TEXT, anonymousOf, webProcesses } from './web-process-memory.js';

const SLIDES = Number(process.argv[2] || 12000);
const WARM_UP = 500;
// After the last slide: how much of the growth the web process gives back when left idle.
const IDLE_MS = 30000;

// Counts what the stream window has drawn: one entry per state received.
const STREAM_COUNTER = `
  window.__drawn = 0;
  window.vesperlumen.listen('output:state', () => { window.__drawn += 1; });
  return true;`;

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

async function send(app, main, stream, from, count) {
  await app.driver.switchTo().window(main);
  await app.driver.manage().setTimeouts({ script: 3600000 });
  const result = await app.driver.executeAsyncScript(SEND, from, count);
  if (result !== true) throw new Error(result);
  await app.driver.switchTo().window(stream);
  await waitFor('every slide drawn', () => app.script(`return window.__drawn >= ${from + count}`), 120000, 200);
}

try {
  const app = await launch();
  try {
    const main = await app.driver.getWindowHandle();
    const before = new Set(webProcesses(app));
    await app.api('openStreamWindow');
    const stream = await switchToLabel(app, 'out-stream');
    await app.script(STREAM_COUNTER);
    const fresh = webProcesses(app).filter((pid) => !before.has(pid));
    if (fresh.length !== 1) throw new Error(`expected one new web process for the stream window, found ${fresh.length}`);
    const [pid] = fresh;

    await send(app, main, stream, 0, WARM_UP);
    const start = anonymousOf(pid);
    const elements = await app.script('return document.getElementsByTagName("*").length');
    const t0 = Date.now();
    await send(app, main, stream, WARM_UP, SLIDES);
    const end = anonymousOf(pid);
    const elementsAfter = await app.script('return document.getElementsByTagName("*").length');
    const seconds = (Date.now() - t0) / 1000;
    await new Promise((r) => setTimeout(r, IDLE_MS));
    const idle = anonymousOf(pid);
    const growth = (end - start) / MiB;
    console.log(`stream window web process over ${SLIDES} distinct slides (after ${WARM_UP} to warm up, `
      + `${seconds.toFixed(0)} s): ${(start / MiB).toFixed(1)} -> ${(end / MiB).toFixed(1)} MiB anonymous, `
      + `growth ${growth.toFixed(1)} MiB (target under 20 MiB), ${((growth * 1024) / SLIDES).toFixed(1)} KiB a slide; `
      + `${(idle / MiB).toFixed(1)} MiB after ${IDLE_MS / 1000} s idle; elements ${elements} -> ${elementsAfter}`);
    process.exitCode = growth < 20 ? 0 : 1;
  } finally {
    await app.stop();
  }
} finally {
  await stopAll();
}
