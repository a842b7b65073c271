// Scripted timings of the stage renderer in the real program at 1920x1080:
//   1. from "output:state" arriving in the stream window to the frame that shows
//      the new lyrics slide (fitted), over many slides;
//   2. fitting a 12-line slide (the search alone, cold and seeded with the last size).
// Run: node bench/output-render.mjs [iterations]   (VL_BINARY names the program)
import { ensureDisplay, launch, stopAll } from '../tests/e2e/harness.js';
import { summary } from './stats.mjs';

const iterations = Number(process.argv[2]) || 200;


const WORDS = 'grace mercy glory light hope peace joy love faith morning river mountain'.split(' ');
function slide(i, lines = 4) {
  const out = [];
  for (let l = 0; l < lines; l++) {
    const n = 3 + ((i * 7 + l * 3) % 6);
    const words = [];
    for (let w = 0; w < n; w++) words.push(WORDS[(i + l * 5 + w * 3) % WORDS.length]);
    out.push({ text: words.join(' '), lang: 'en' });
  }
  return out;
}

async function main() {
  await ensureDisplay({ width: 2560, height: 1440 });
  const app = await launch();
  try {
    await app.driver.manage().setTimeouts({ script: 300000 });
    const mainHandle = await app.driver.getWindowHandle();
    await app.call('open_stream_window');
    let out = null;
    for (let tries = 0; tries < 50 && !out; tries++) {
      for (const h of await app.driver.getAllWindowHandles()) {
        if (h === mainHandle) continue;
        await app.driver.switchTo().window(h);
        if (await app.script("return window.vesperlumen?.label === 'out-stream' && document.readyState === 'complete'")) out = h;
      }
      if (!out) await new Promise((r) => setTimeout(r, 200));
    }
    if (!out) throw new Error('the stream window did not open');
    const size = await app.script("const s = document.getElementById('stage'); return [s.clientWidth, s.clientHeight]");

    // In the stream window, through the page object's own delivery entry (what the
    // desktop calls when "output:state" arrives): from there to the moment the
    // frame after the render has been produced.
    await app.driver.switchTo().window(out);
    const marks = await app.driver.executeAsyncScript(`const [slides, done] = arguments;
      (async () => {
        const { FALLBACK_THEME } = await import('app://localhost/js/render.js');
        const state = (lines) => ({ columns: [{ ref: '', lines }], widget: null,
          background: { kind: 'color', color: '#10203a', text: null }, transition: null, theme: FALLBACK_THEME,
          info: { title: '', eventName: '', next: null, timer: null }, black: false,
          display: { bg: '#000000', langFonts: {}, bgTransition: 'fade', bgTransitionMs: 400 } });
        const frameMs = [], renderMs = [];
        for (const lines of slides) {
          const text = JSON.stringify(state(lines));
          // One slide at a time, like an operator, at no particular point of the frame.
          await new Promise((r) => setTimeout(r, 120 + Math.random() * 17));
          const t0 = performance.now();
          window.__vesperlumenDeliver('output:state', text);
          renderMs.push(performance.now() - t0);
          await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
          frameMs.push(performance.now() - t0);
        }
        return { frameMs, renderMs };
      })().then(done, (e) => done({ error: String(e) }));`, Array.from({ length: iterations }, (_, i) => slide(i)));
    if (marks.error) throw new Error(marks.error);
    const frameMs = marks.frameMs;
    const renderedMs = marks.renderMs;

    // Fitting a 12-line slide in the same page, on a stage of its own.
    const fit = await app.driver.executeAsyncScript(`const [slides, done] = arguments;
      (async () => {
        const m = await import('app://localhost/js/render.js');
        const { fitLayer } = await import('app://localhost/js/stage/fit.js');
        const el = document.createElement('div');
        el.className = 'stage';
        Object.assign(el.style, { position: 'fixed', left: '0', top: '0', width: '1920px', height: '1080px', visibility: 'hidden' });
        const content = document.createElement('div');
        el.appendChild(content);
        document.body.appendChild(el);
        const stage = m.createStage(el, content, null, { video: false });
        const base = { widget: null, background: { kind: 'color', color: '#000000', text: null }, transition: 'none',
          theme: m.FALLBACK_THEME, info: { title: '', eventName: '', next: null, timer: null }, black: false, display: {} };
        const render = [], cold = [], warm = [];
        for (let i = 0; i < slides.length; i++) {
          const t0 = performance.now();
          stage.render({ ...base, columns: [{ ref: '', lines: slides[i] }] });
          render.push(performance.now() - t0);
          const group = el.querySelector('.layer-group');
          const layer = m.FALLBACK_THEME.layers[0];
          const t1 = performance.now();
          const size = fitLayer(group, layer, 1080, new Map());
          cold.push(performance.now() - t1);
          const t2 = performance.now();
          fitLayer(group, layer, 1080, new Map([[layer.id, size]]));
          warm.push(performance.now() - t2);
        }
        el.remove();
        return { render, cold, warm };
      })().then(done, (e) => done({ error: String(e) }));`, Array.from({ length: 100 }, (_, i) => slide(i, 12)));
    if (fit.error) throw new Error(fit.error);

    console.log(JSON.stringify({
      stage: size,
      stateToFrameMs: summary(frameMs),
      stateRenderMs: summary(renderedMs),
      twelveLineRenderMs: summary(fit.render),
      twelveLineFitColdMs: summary(fit.cold),
      twelveLineFitSeededMs: summary(fit.warm),
    }, null, 2));
  } finally {
    await app.stop();
    await stopAll();
  }
}

main().catch((e) => {
  console.error(e);
  process.exitCode = 1;
});
