// What in the stream window grows with distinct slides: each variant draws the same
// made-up slides (four lines of six words, never the same twice) with only part of the
// drawing work switched on, in a fresh program, and reports the growth of the web
// process's anonymous memory (smaps_rollup "Anonymous", steadier than PSS).
//   idle       one frame per slide, nothing drawn (the floor)
//   strings    the slide texts made in script only
//   bridge     the control window sends each slide as an event the page only counts
//   replace    four new line elements per slide, one fixed font size
//   inplace    the same four line elements, their text changed
//   sizes      replace, and the box's font size set to one of 60 sizes per slide
//   sizes-same the same slide every time at one of 60 sizes
//   sizes-hidden  sizes, the box laid out but not painted
//   sizes-fontface  sizes, and every 100 slides a font face added and removed
//   two-sizes  replace, at two font sizes in turn
//   fit        replace, with the text fitted to its box as the stage does
//   animate    replace, and a fade played on the box per slide
//   animate-cancel  animate, the slide before's fade cancelled first
//   animate-kept  animate, the box kept on its own compositing layer (will-change)
//   animate-new   animate, on a new box per slide
//   stage      the whole stage, through an event the control window sends, drawn by a stage
//              of the bench's own (the output page's renews its web process after some
//              hundred slides; this measures what one process keeps)
//   stage-still     stage, with no transition
//   stage-fixed     stage, at one font size (no fitting)
//   stage-plain     stage, with no text shadow
//   stage-fixed-still  stage, at one font size and with no transition
// A variant may name environment settings of the program after it: stage@NAME=VALUE,...
// One run's figure varies by up to about ten KiB a slide with the machine's load: compare
// variants over the same slide count, and run a close one again.
// Run: node bench/e2e/stream-memory-parts.js [slides] [variant ...]
import { launch, stopAll } from '../../tests/e2e/harness.js';
import { switchToLabel, waitFor } from '../../tests/e2e/output-support.js';
import { MiB, SLIDE_TEXT, anonymousOf, webProcesses } from './web-process-memory.js';
import { FALLBACK_THEME } from '../../web/js/theme-model.js';

const SLIDES = Number(process.argv[2] || 2000);
const VARIANTS = process.argv.length > 3
  ? process.argv.slice(3)
  : ['idle', 'strings', 'bridge', 'replace', 'inplace', 'sizes', 'fit', 'animate', 'stage'];
const WARM_UP = 300;

// What each stage variant sends beside the columns.
function stageExtra(variant) {
  const theme = JSON.parse(JSON.stringify(FALLBACK_THEME));
  const parts = variant.split('-').slice(1);
  if (parts.includes('fixed')) Object.assign(theme.layers[0], { size_mode: 'fixed', size: 6, shrink: false });
  if (parts.includes('plain')) theme.shadow = 'none';
  return { theme, transition: parts.includes('still') ? 'none' : null };
}

// Draws slides [from, from + count) in the stream page, one per frame, as the variant says.
const DRAW_IN_PAGE = `
  const [variant, from, count, done] = arguments;
  ${SLIDE_TEXT}
  const frame = () => new Promise((r) => requestAnimationFrame(r));
  let box = document.getElementById('bench-box');
  if (!box) {
    document.getElementById('stage').classList.remove('hidden');
    box = document.createElement('div');
    box.id = 'bench-box';
    box.style.cssText = 'position:absolute;left:5%;top:10%;width:90%;height:80%;overflow:hidden;'
      + 'display:flex;flex-direction:column;white-space:pre-wrap;overflow-wrap:break-word;'
      + 'font-size:64px;line-height:1.5;text-align:center;color:#fff;z-index:5';
    document.getElementById('stage').appendChild(box);
  }
  const overflows = () => box.scrollHeight > box.clientHeight || box.scrollWidth > box.clientWidth;
  const newLines = (texts) => box.replaceChildren(...texts.map((t) => {
    const el = document.createElement('div');
    el.className = 'line';
    el.textContent = t;
    return el;
  }));
  (async () => {
    let keep = 0;
    for (let s = from; s < from + count; s++) {
      const texts = slideLines(s);
      switch (variant) {
        case 'idle': break;
        case 'strings': keep += texts.join('').length; break;
        case 'replace': newLines(texts); break;
        case 'inplace':
          if (box.children.length !== texts.length) newLines(texts);
          else texts.forEach((t, i) => { box.children[i].firstChild.data = t; });
          break;
        case 'sizes': newLines(texts); box.style.fontSize = (40 + (s % 60)) + 'px'; break;
        case 'sizes-same': newLines(slideLines(0)); box.style.fontSize = (40 + (s % 60)) + 'px'; break;
        case 'sizes-hidden':
          box.style.visibility = 'hidden';
          newLines(texts); box.style.fontSize = (40 + (s % 60)) + 'px'; break;
        case 'sizes-fontface':
          newLines(texts); box.style.fontSize = (40 + (s % 60)) + 'px';
          if (s % 100 === 0) {
            const face = new FontFace('vl-bench-reset', 'local(vl-bench-reset)');
            document.fonts.add(face);
            document.fonts.delete(face);
          }
          break;
        case 'two-sizes': newLines(texts); box.style.fontSize = (60 + (s % 2)) + 'px'; break;
        case 'fit': {
          newLines(texts);
          let lo = 16, hi = 200;
          while (hi - lo > 2) {
            const mid = Math.floor((lo + hi) / 2);
            box.style.fontSize = mid + 'px';
            if (overflows()) hi = mid - 1; else lo = mid;
          }
          box.style.fontSize = lo + 'px';
          break;
        }
        case 'animate': newLines(texts); box.animate([{ opacity: 0 }, { opacity: 1 }], { duration: 250 }); break;
        case 'animate-cancel':
          newLines(texts);
          if (window.__benchFade) window.__benchFade.cancel();
          window.__benchFade = box.animate([{ opacity: 0 }, { opacity: 1 }], { duration: 250 });
          break;
        case 'animate-kept':
          box.style.willChange = 'opacity';
          newLines(texts); box.animate([{ opacity: 0 }, { opacity: 1 }], { duration: 250 }); break;
        case 'animate-new': {
          const fresh = box.cloneNode(false);
          box.replaceWith(fresh);
          box = fresh;
          newLines(texts); box.animate([{ opacity: 0 }, { opacity: 1 }], { duration: 250 }); break;
        }
        default: throw new Error('unknown variant ' + variant);
      }
      await frame();
    }
    return keep >= 0;
  })().then(done, (e) => done(String(e)));`;

const STREAM_COUNTER = `
  window.__drawn = 0;
  const [name, done] = arguments;
  window.vesperlumen.listen(name, () => { window.__drawn += 1; }).then(() => done(true), (e) => done(String(e)));`;

// The bench's own stage over the output page's, drawing every "bench:stage" event.
const BENCH_STAGE = `
  window.__drawn = 0;
  const [done] = arguments;
  (async () => {
    const { createStage } = await import('app://localhost/js/render.js');
    const { normalizeOutputState } = await import('app://localhost/js/output-state.js');
    const el = document.createElement('div');
    el.className = 'stage';
    el.style.cssText = 'position:fixed;inset:0;z-index:10';
    const content = document.createElement('div');
    el.appendChild(content);
    document.body.appendChild(el);
    const stage = createStage(el, content, null, { video: false });
    await window.vesperlumen.listen('bench:stage', (e) => {
      stage.render(normalizeOutputState(e.payload), { animate: true });
      window.__drawn += 1;
    });
    return true;
  })().then(done, (e) => done(String(e)));`;

// Sends slides from the control window as `event`, one per frame.
const SEND = `
  const [event, extra, from, count, done] = arguments;
  ${SLIDE_TEXT}
  (async () => {
    const api = await import('app://localhost/js/api.js');
    for (let s = from; s < from + count; s++) {
      const lines = slideLines(s).map((text) => ({ text, lang: 'en' }));
      await api.emitTo('out-stream', event, { ...extra, columns: [{ ref: '', lines }], info: { title: 'Song ' + s } });
      await new Promise((r) => requestAnimationFrame(r));
    }
    return true;
  })().then(done, (e) => done(String(e)));`;

async function run(named) {
  const [variant, settings] = named.split('@');
  const env = Object.fromEntries((settings ? settings.split(',') : []).map((kv) => kv.split('=')));
  const app = await launch({ env });
  try {
    const main = await app.driver.getWindowHandle();
    const before = new Set(webProcesses(app));
    await app.api('openStreamWindow');
    const stream = await switchToLabel(app, 'out-stream');
    const fresh = webProcesses(app).filter((pid) => !before.has(pid));
    if (fresh.length !== 1) throw new Error(`expected one new web process for the stream window, found ${fresh.length}`);
    const [pid] = fresh;
    await app.driver.manage().setTimeouts({ script: 3600000 });
    const viaBridge = variant === 'bridge' || variant.startsWith('stage');
    const event = variant === 'bridge' ? 'bench:slide' : 'bench:stage';
    if (viaBridge) {
      const ok = variant === 'bridge'
        ? await app.driver.executeAsyncScript(STREAM_COUNTER, event)
        : await app.driver.executeAsyncScript(BENCH_STAGE);
      if (ok !== true) throw new Error(ok);
    }
    const draw = async (from, count) => {
      if (!viaBridge) {
        const ok = await app.driver.executeAsyncScript(DRAW_IN_PAGE, variant, from, count);
        if (ok !== true) throw new Error(ok);
        return;
      }
      await app.driver.switchTo().window(main);
      const ok = await app.driver.executeAsyncScript(SEND, event, stageExtra(variant), from, count);
      if (ok !== true) throw new Error(ok);
      await app.driver.switchTo().window(stream);
      await waitFor('every slide drawn', () => app.script(`return window.__drawn >= ${from + count}`), 120000, 200);
    };
    await draw(0, WARM_UP);
    const start = anonymousOf(pid);
    await draw(WARM_UP, SLIDES);
    const end = anonymousOf(pid);
    const growth = (end - start) / MiB;
    console.log(`${named.padEnd(12)} ${(start / MiB).toFixed(1)} -> ${(end / MiB).toFixed(1)} MiB anonymous, `
      + `growth ${growth.toFixed(1)} MiB (${((growth * 1024) / SLIDES).toFixed(1)} KiB a slide)`);
  } finally {
    await app.stop();
  }
}

try {
  for (const variant of VARIANTS) await run(variant);
} finally {
  await stopAll();
}
