// The stage renderer in the real web engine: stages made in the control page
// (as its previews are), fed states directly.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { launch, stopAll } from './harness.js';

after(stopAll);

let app;
before(async () => {
  app = await launch();
});
after(async () => {
  await app?.stop();
});

// Runs `body` in the control page with `m` (js/render), `blankLayer`, `FALLBACK_THEME`,
// and `makeStage(width, height)` at hand; resolves with what body returns.
async function inPage(body, ...args) {
  const r = await app.driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const args = Array.from(arguments).slice(0, -1);
    (async () => {
      const m = await import('app://localhost/js/render.js');
      const { blankLayer, FALLBACK_THEME } = m;
      const makeStage = (width, height, options = {}) => {
        const el = document.createElement('div');
        el.className = 'stage';
        Object.assign(el.style, { position: 'fixed', left: '0', top: '0', width: width + 'px', height: height + 'px', zIndex: 9999 });
        const content = document.createElement('div');
        el.appendChild(content);
        document.body.appendChild(el);
        return { el, stage: m.createStage(el, content, null, options) };
      };
      const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
      const state = (extra) => ({ columns: [], widget: null, background: { kind: 'color', color: '#000000', text: null },
        transition: 'none', theme: FALLBACK_THEME, info: { title: '', eventName: '', next: null, timer: null }, black: false,
        display: { bg: '#000000', langFonts: {} }, ...extra });
      ${body}
    })().then((v) => done({ ok: v }), (e) => done({ err: String(e && e.stack || e) }));`, ...args);
  if (r.err) throw new Error(r.err);
  return r.ok;
}

test('gradient ids stay unique across the stages of one page', async () => {
  const r = await inPage(`
    const shape = (id, s) => blankLayer(id, 'shape', { shape: s, fill_mode: 'gradient', x: 0, y: 0, w: 50, h: 50 });
    const theme = { ...FALLBACK_THEME, layers: [shape('a', 'triangle'), shape('b', 'arrow')] };
    const one = makeStage(960, 540);
    const two = makeStage(960, 540);
    one.stage.render(state({ theme }));
    two.stage.render(state({ theme }));
    const ids = [...document.querySelectorAll('linearGradient')].map((g) => g.id);
    const refs = [...document.querySelectorAll('polygon, path')].map((p) => p.getAttribute('fill') + ' ' + p.getAttribute('stroke'));
    one.el.remove(); two.el.remove();
    return { ids, refs };
  `);
  assert.equal(r.ids.length, 4);
  assert.equal(new Set(r.ids).size, 4, r.ids.join());
  for (const id of r.ids) assert.ok(r.refs.some((ref) => ref.includes(`url(#${id})`)), `${id} unused`);
});

test('a clock or timer whose text grows stays inside its box', async () => {
  const r = await inPage(`
    // 9:59:59.4 PM today, local time, and a stopwatch 0.6 s before its first hour. The
    // clock stands still until the test moves it, so a tick that fires late reads the same time.
    const real = Date.now.bind(Date);
    const d = new Date(); d.setHours(21, 59, 59, 400);
    let clock = d.getTime();
    Date.now = () => clock;
    try {
      const now = Date.now();
      const timer = { type: 'timer', mode: 'up', running: true, startedAt: now - 3599400, elapsedMs: 0, endsAt: 0, remainingMs: 0, target: null };
      const theme = { ...FALLBACK_THEME, layers: [
        blankLayer('c', 'clock', { x: 0, y: 0, w: 20, h: 20, size_mode: 'auto', clock_format: '12h', fill_mode: 'none' }),
        blankLayer('t', 'timer', { x: 50, y: 0, w: 20, h: 20, size_mode: 'auto', fill_mode: 'none' }),
      ] };
      const layers = makeStage(1920, 1080);
      layers.stage.render(state({ theme, info: { title: '', eventName: '', next: null, timer } }));
      const widget = makeStage(1920, 1080);
      widget.stage.render(state({ widget: { type: 'clock', format: '12h', seconds: false, title: '' } }));
      const measure = () => ({
        layers: [...layers.el.querySelectorAll('.layer-host > .layer')].map((el) => ({
          text: el.textContent, fits: el.scrollWidth <= el.clientWidth && el.scrollHeight <= el.clientHeight
        })),
        widget: (() => {
          // The time does not wrap: text wider than the panel shows as a scroll width.
          const time = widget.el.querySelector('.widget-time');
          return { text: time.textContent, inside: time.scrollWidth <= time.clientWidth, width: time.scrollWidth };
        })(),
      });
      const before = measure();
      clock += 700;
      const ticked = (m) => m.widget.text !== before.widget.text && m.layers.every((l, i) => l.text !== before.layers[i].text);
      let afterTick = measure();
      for (const end = real() + 30000; !ticked(afterTick) && real() < end; afterTick = measure()) await sleep(50);
      layers.el.remove(); widget.el.remove();
      return { before, afterTick };
    } finally {
      Date.now = real;
    }
  `);
  assert.deepEqual(r.before.layers.map((l) => l.text), ['9:59 PM', '59:59']);
  assert.deepEqual(r.afterTick.layers.map((l) => l.text), ['10:00 PM', '1:00:00']);
  for (const l of [...r.before.layers, ...r.afterTick.layers]) assert.ok(l.fits, JSON.stringify(r));
  assert.equal(r.before.widget.text, '9:59 PM');
  assert.equal(r.afterTick.widget.text, '10:00 PM');
  assert.ok(r.afterTick.widget.inside, JSON.stringify(r));
});

test('black hides the stage and keeps the slide; a repeated slide does not animate again', async () => {
  const r = await inPage(`
    const { el, stage } = makeStage(1280, 720);
    const slide = state({ transition: 'fade', columns: [{ ref: 'John 3:16', lines: [{ text: 'For God so loved the world', lang: 'en' }] }] });
    stage.render(slide, { animate: true });
    const fading = el.getAnimations({ subtree: true });
    const first = fading.length;
    await Promise.all(fading.map((a) => a.finished.catch(() => {})));
    stage.render(slide, { animate: true });
    const again = el.getAnimations({ subtree: true }).length;
    stage.render({ ...slide, black: true }, { animate: true });
    const black = el.classList.contains('hidden');
    stage.render(slide, { animate: true });
    const back = el.getAnimations({ subtree: true }).filter((a) => a.effect?.target?.classList?.contains('layer')).length;
    const lines = [...el.querySelectorAll('.line')].map((l) => l.textContent);
    el.remove();
    return { first, again, black, back, lines };
  `);
  assert.ok(r.first >= 1, JSON.stringify(r));
  assert.equal(r.again, 0);
  assert.equal(r.black, true);
  assert.equal(r.back, 0);
  assert.deepEqual(r.lines, ['For God so loved the world', 'John 3:16']);
});

test('a preview is the full stage scaled into its box, and shows a video as its still frame', async () => {
  const r = await inPage(`
    const { createMonitor } = await import('app://localhost/js/monitor.js');
    const box = document.createElement('div');
    Object.assign(box.style, { position: 'fixed', left: '0', top: '0', width: '480px', zIndex: 9999 });
    document.body.appendChild(box);
    const preview = createMonitor(box, { playsVideoItems: () => false });
    preview.render(state({ columns: [{ ref: '', lines: [{ text: 'Preview line', lang: 'en' }] }],
      background: { kind: 'video', url: 'file:///nowhere.webm', poster: 'data:image/gif;base64,R0lGODlhAQABAAAAACw=', dim: 0, fit: 'cover', color: '#000000', text: null } }));
    const stage = box.querySelector('.stage');
    const out = {
      box: [box.clientWidth, box.clientHeight],
      stage: [stage.clientWidth, stage.clientHeight, stage.getBoundingClientRect().width],
      videos: box.querySelectorAll('video').length,
      poster: box.querySelector('.bg-img')?.tagName,
      line: box.querySelector('.line')?.textContent,
      visible: preview.visible(),
    };
    preview.setAspect(4 / 3);
    out.after = [box.clientHeight, stage.clientHeight];
    box.remove();
    return out;
  `);
  assert.deepEqual(r.box, [480, 270]);
  assert.deepEqual(r.stage, [1920, 1080, 480]);
  assert.equal(r.videos, 0);
  assert.equal(r.poster, 'IMG');
  assert.equal(r.line, 'Preview line');
  assert.equal(r.visible, true);
  assert.deepEqual(r.after, [360, 1440]);
});

test('a slide fitted before takes its kept size; a change of text, box, font, line height or language style is fitted anew', async () => {
  const r = await inPage(`
    const { fitCache } = await import('app://localhost/js/stage/fit-cache.js');
    const lyrics = (...texts) => [{ ref: '', lines: texts.map((text) => ({ text, lang: 'en' })) }];
    // Lines that fill the box's width before its height: a wider font makes them smaller.
    const slideA = state({ columns: lyrics('Amazing grace how sweet', 'the sound that saved a', 'wretch like me I once') });
    const slideB = state({ columns: lyrics('I once was lost', 'but now am found', 'was blind but now I see') });
    const sizes = (el) => [...el.querySelectorAll('.layer-host > .layer')].map((l) => parseFloat(l.style.fontSize));
    // A fit with nothing kept and no earlier size to start from.
    const fresh = (slide) => {
      fitCache.clear();
      const s = makeStage(1600, 900);
      s.stage.render(slide);
      const out = sizes(s.el);
      s.el.remove();
      return out;
    };
    const freshA = fresh(slideA);
    const { el, stage } = makeStage(1600, 900);
    stage.render(slideB);
    const kept = fitCache.size;
    stage.render(slideA);
    const again = { sizes: sizes(el), addedToCache: fitCache.size - kept };
    const group = FALLBACK_THEME.layers[0];
    const changes = {
      text: state({ columns: lyrics('Amazing grace how sweet the sound', 'that saved a wretch like me', 'I once was lost',
        'but now am found', 'was blind but now I see') }),
      box: state({ theme: { ...FALLBACK_THEME, layers: [{ ...group, w: 40 }] }, columns: slideA.columns }),
      font: state({ theme: { ...FALLBACK_THEME, font: 'DejaVu Sans Mono' }, columns: slideA.columns }),
      lineHeight: state({ theme: { ...FALLBACK_THEME, line_height: 3 }, columns: slideA.columns }),
      languageStyle: state({ columns: slideA.columns, display: { bg: '#000000', langFonts: { en: { scale: 50 } } } }),
    };
    const changed = {};
    for (const [name, slide] of Object.entries(changes)) {
      stage.render(slideA);
      stage.render(slide);
      changed[name] = { shown: sizes(el), fresh: fresh(slide) };
    }
    el.remove();
    return { freshA, again, changed };
  `);
  assert.deepEqual(r.again.sizes, r.freshA);
  assert.equal(r.again.addedToCache, 0, 'slide A measured again');
  for (const [name, { shown, fresh }] of Object.entries(r.changed)) {
    assert.equal(shown.length, 1, name);
    // A search that starts from the last size may end up to 2 px from one that starts cold.
    assert.ok(Math.abs(shown[0] - fresh[0]) <= 2, `${name}: shown ${shown}, fresh ${fresh}, slide A ${r.freshA}`);
    assert.ok(Math.abs(fresh[0] - r.freshA[0]) > 2, `${name} does not change the fit: ${fresh} and ${r.freshA}`);
  }
});

test('the next slide takes over the layer elements in place; a picture keeps its own', async () => {
  const r = await inPage(`
    const lyrics = (text) => [{ ref: 'Ps 23:' + text.length, lines: [{ text, lang: 'en' }] }];
    const picture = blankLayer('p', 'image', { url: 'data:image/gif;base64,R0lGODlhAQABAAAAACw=', x: 0, y: 0, w: 10, h: 10 });
    const withPicture = { ...FALLBACK_THEME, layers: [...FALLBACK_THEME.layers, picture] };
    const { el, stage } = makeStage(1280, 720);
    const tops = () => [...el.querySelectorAll('.layer-host > .layer')];
    const look = () => tops().map((l) => ({ id: l.dataset.layerId, cls: l.className, text: l.textContent }));
    stage.render(state({ theme: withPicture, columns: lyrics('The Lord is my shepherd') }));
    const first = tops();
    stage.render(state({ theme: withPicture, columns: lyrics('He makes me lie down') }));
    const second = tops();
    const shown = look();
    stage.render(state({ theme: { ...FALLBACK_THEME, layers: [picture] }, columns: lyrics('in green pastures') }));
    const onlyPicture = tops();
    el.remove();
    return { same: first.map((l, i) => l === second[i]), shown, keptPicture: onlyPicture[0] === first[1], count: onlyPicture.length };
  `);
  assert.deepEqual(r.same, [true, true]);
  assert.deepEqual(r.shown.map((l) => [l.id, l.cls]), [['g1', 'layer layer-group'], ['p', 'layer layer-image']]);
  assert.equal(r.shown[0].text, 'He makes me lie downPs 23:20');
  assert.equal(r.keptPicture, true);
  assert.equal(r.count, 1);
});

test('a black text shadow is left out only where it would fall on plain black', async () => {
  const r = await inPage(`
    const { el, stage } = makeStage(1280, 720);
    const shadow = () => getComputedStyle(el.querySelector('.line')).textShadow;
    // Until the background fade is over and the older backgrounds are gone.
    const settled = async () => {
      for (let i = 0; i < 1000 && el.querySelector('.stage-bg').children.length > 1; i++) await sleep(20);
    };
    const song = [{ lines: ['Amazing grace how sweet the sound', 'That saved a wretch like me'].map((text) => ({ text, lang: 'en' })) }];
    const verse = [{ ref: 'John 3:16', lines: [{ text: 'For God so loved the world', lang: 'en' }] }];
    const black = (color) => ({ kind: 'color', color, text: null });
    const picture = { kind: 'image', url: 'data:image/gif;base64,R0lGODlhAQABAAAAACw=', fit: 'cover', dim: 0, color: '#000000' };
    const corner = blankLayer('c', 'shape', { shape: 'rect', fill_mode: 'solid', fill: '#ffffff', x: 0, y: 0, w: 3, h: 3 });
    const title = blankLayer('t', 'text', { text: 'Over the lyrics', x: 5, y: 40, w: 90, h: 20 });
    const onBlack = (extra) => state({ background: black('black'), ...extra });
    const theme = (below, above = []) => ({ ...FALLBACK_THEME, layers: [...below, ...FALLBACK_THEME.layers, ...above] });
    const seen = {};
    stage.render(state({ columns: song }));
    seen.black = shadow();
    stage.render(state({ columns: song, background: black('#202020') }));
    seen.gray = shadow();
    stage.render(state({ columns: song, background: black('#000') }));
    seen.fadingToBlack = shadow();
    await settled();
    stage.render(state({ columns: song, background: black('#000') }));
    seen.blackOnceAlone = shadow();
    stage.render(state({ columns: song, background: picture }));
    seen.picture = shadow();
    await settled();
    stage.render(onBlack({ columns: song }));
    await settled();
    stage.render(onBlack({ columns: song }));
    seen.backToBlack = shadow();
    stage.render(onBlack({ columns: song, theme: theme([corner]) }));
    seen.shapeInCorner = shadow();
    stage.render(onBlack({ columns: song, theme: theme([{ ...corner, w: 100, h: 100 }]) }));
    seen.shapeBehind = shadow();
    stage.render(onBlack({ columns: song, theme: theme([], [title]) }));
    seen.textOverText = shadow();
    stage.render(onBlack({ columns: verse }));
    seen.verseAndReference = shadow();
    // Lines close enough for a strong shadow to reach the line above.
    stage.render(onBlack({ columns: song, theme: { ...FALLBACK_THEME, shadow: 'strong', line_height: 1 } }));
    seen.closeLines = shadow();
    el.remove();
    // Shrunk as a preview shows the stage: its shadows reach as far on the screen.
    const small = makeStage(1920, 1080);
    Object.assign(small.el.style, { transformOrigin: '0 0', transform: 'scale(0.3)' });
    const smallShadow = () => getComputedStyle(small.el.querySelector('.line')).textShadow;
    small.stage.render(onBlack({ columns: song }));
    seen.shrunkOnBlack = smallShadow();
    small.stage.render(onBlack({ columns: song, theme: { ...FALLBACK_THEME, shadow: 'strong', line_height: 1 } }));
    seen.shrunkCloseLines = smallShadow();
    small.el.remove();
    return seen;
  `);
  const none = ['black', 'blackOnceAlone', 'backToBlack', 'shapeInCorner', 'verseAndReference', 'shrunkOnBlack'];
  const kept = ['gray', 'fadingToBlack', 'picture', 'shapeBehind', 'textOverText', 'closeLines', 'shrunkCloseLines'];
  for (const name of none) assert.equal(r[name], 'none', `${name}: ${JSON.stringify(r)}`);
  for (const name of kept) assert.match(r[name], /rgba\(0, 0, 0, 0\.[69]\)/, `${name}: ${JSON.stringify(r)}`);
});
