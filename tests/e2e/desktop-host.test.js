// The desktop host in the real program: window, bridge, policy, media URLs,
// site data, zoom and navigation.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import fs from 'node:fs';
import path from 'node:path';
import { Origin } from 'selenium-webdriver/lib/input.js';
import { Key } from 'selenium-webdriver';
import { launch, stopAll } from './harness.js';
import { patience } from './support.js';

const here = path.dirname(fileURLToPath(import.meta.url));
let app;

function makeClip(file, codecArgs) {
  execFileSync('ffmpeg', ['-loglevel', 'error', '-y', '-f', 'lavfi', '-i', 'testsrc=size=160x120:rate=25',
    '-t', '1', ...codecArgs, file], { stdio: ['ignore', 'ignore', 'pipe'], timeout: 60000 });
}

before(async () => {
  app = await launch({
    prepare(appDir) {
      const media = path.join(appDir, 'media');
      fs.mkdirSync(path.join(media, 'sub dir'), { recursive: true });
      makeClip(path.join(media, 'clip.webm'), ['-c:v', 'libvpx', '-threads', '1', '-b:v', '200k']);
      makeClip(path.join(media, 'sub dir', 'clip #1.mp4'), ['-c:v', 'libx264', '-pix_fmt', 'yuv420p']);
      fs.writeFileSync(path.join(appDir, 'secret.txt'), 'not media');
      fs.symlinkSync(path.join(appDir, 'secret.txt'), path.join(media, 'link-out.txt'));
    },
  });
});

after(async () => {
  if (app) await app.stop();
  await stopAll();
});

test('the control window opens maximized with its title', async () => {
  const tree = app.x11('xwininfo', ['-root', '-tree']);
  const line = tree.split('\n').find((l) => l.includes('"VesperLumen"'));
  assert.ok(line, 'a window titled VesperLumen exists');
  const id = line.trim().split(/\s+/)[0];
  const state = app.x11('xprop', ['-id', id, '_NET_WM_STATE']);
  assert.match(state, /_NET_WM_STATE_MAXIMIZED_VERT/);
  assert.match(state, /_NET_WM_STATE_MAXIMIZED_HORZ/);
  const width = await app.script('return window.innerWidth');
  assert.ok(width > 1200, `maximized width ${width} is larger than the restored 1200`);
});

test('js/api reaches the back end: version, unknown command', async () => {
  assert.equal(await app.api('getAppVersion'), '0.1.0');
  await assert.rejects(app.call('nope'), { message: 'Command nope not found' });
  assert.equal(await app.script('return window.vesperlumen.label'), 'main');
});

test('events reach listeners with their payload intact', async () => {
  const payload = { text: 'quote " backslash \\ </script> \u2028 മലയാളം', n: 1.5, list: [null, true] };
  const got = await app.driver.executeAsyncScript(`
    const [payload, done] = arguments;
    (async () => {
      const seen = [];
      const stop = await window.vesperlumen.listen('e2e:ping', (e) => seen.push(e));
      await window.vesperlumen.emit('e2e:ping', payload);
      await window.vesperlumen.emitTo('main', 'e2e:ping', 7);
      await window.vesperlumen.emitTo('out-9', 'e2e:ping', 8);
      await new Promise((r) => setTimeout(r, 300));
      stop();
      await window.vesperlumen.emit('e2e:ping', 'after stop');
      await new Promise((r) => setTimeout(r, 300));
      return seen.map((e) => [e.event, e.payload]);
    })().then(done, (e) => done(String(e)));`, payload);
  assert.deepEqual(got, [['e2e:ping', payload], ['e2e:ping', 7]]);
});

test('inline script is blocked by the policy while module scripts run', async () => {
  const r = await app.driver.executeAsyncScript(`
    const done = arguments[0];
    const violations = [];
    document.addEventListener('securitypolicyviolation', (e) => violations.push(e.violatedDirective));
    const inline = document.createElement('script');
    inline.textContent = 'window.__inlineRan = true;';
    document.head.append(inline);
    const mod = document.createElement('script');
    mod.type = 'module';
    mod.src = 'js/api.js';
    mod.onload = async () => {
      const api = await import('app://localhost/js/api.js');
      done({ inline: window.__inlineRan === true, module: typeof api.getAppVersion, violations });
    };
    mod.onerror = () => done({ error: 'module did not load' });
    document.head.append(mod);`);
  assert.equal(r.error, undefined);
  assert.equal(r.inline, false);
  assert.equal(r.module, 'function');
  assert.ok(r.violations.some((d) => d.startsWith('script-src')), JSON.stringify(r.violations));
});

test('media URLs: only files inside the media folder get one, and they play', async () => {
  const media = path.join(app.appDir, 'media');
  const refused = [
    path.join(app.appDir, 'secret.txt'),
    path.join(media, '..', 'secret.txt'),
    path.join(media, 'link-out.txt'),
    path.join(media, 'missing.webm'),
    'media/clip.webm',
  ];
  for (const p of refused) {
    await assert.rejects(app.api('convertFileSrc', p), /Not a file in the media folder/, p);
  }
  for (const clip of [path.join(media, 'clip.webm'), path.join(media, 'sub dir', 'clip #1.mp4')]) {
    const url = await app.api('convertFileSrc', clip);
    assert.match(url, /^file:\/\//);
    const state = await app.driver.executeAsyncScript(`
      const [url, done] = arguments;
      const v = document.createElement('video');
      v.muted = true;
      v.preload = 'auto';
      const t = setTimeout(() => done({ readyState: v.readyState, error: v.error && v.error.code }), 15000);
      v.addEventListener('canplaythrough', () => { clearTimeout(t); done({ readyState: v.readyState }); v.remove(); });
      v.addEventListener('error', () => { clearTimeout(t); done({ readyState: v.readyState, error: v.error && v.error.code }); });
      v.src = url;
      document.body.append(v);
      v.play().catch(() => {});`, url);
    assert.deepEqual(state, { readyState: 4 }, clip);
  }
  // Thumbnails are drawn from these in a canvas and read back: the canvas must stay clean.
  const url = await app.api('convertFileSrc', path.join(media, 'clip.webm'));
  const pixel = await app.driver.executeAsyncScript(`
    const [url, done] = arguments;
    const v = document.createElement('video');
    v.muted = true;
    v.addEventListener('error', () => done('video error'));
    v.addEventListener('canplay', () => {
      const c = document.createElement('canvas');
      c.width = 16; c.height = 16;
      const g = c.getContext('2d');
      g.drawImage(v, 0, 0, 16, 16);
      try { done(Array.from(g.getImageData(8, 8, 1, 1).data).length); } catch (e) { done(String(e)); }
    });
    v.src = url;`, url);
  assert.equal(pixel, 4);
});

test('a page cannot read files by itself', async () => {
  const r = await app.driver.executeAsyncScript(`
    const done = arguments[0];
    Promise.allSettled([fetch('file:///etc/hostname').then((x) => x.text()),
      new Promise((res, rej) => { const x = new XMLHttpRequest(); x.open('GET', 'file:///etc/hostname');
        x.onload = () => res(x.responseText); x.onerror = () => rej(new Error('blocked')); x.send(); })])
      .then((all) => done(all.map((a) => a.status)));`);
  assert.deepEqual(r, ['rejected', 'rejected']);
});

test('Ctrl+wheel does not zoom', async () => {
  const before = await app.script('return [window.innerWidth, window.devicePixelRatio]');
  // Real wheel clicks with Ctrl held (XTEST), over the middle of the screen.
  app.x11('xdotool', ['mousemove', '900', '500', 'keydown', 'ctrl', 'click', '4', 'click', '4', 'click', '5',
    'keyup', 'ctrl']);
  const actions = app.driver.actions({ async: true });
  await actions.keyDown(Key.CONTROL).scroll(200, 200, 0, -500, Origin.VIEWPORT).keyUp(Key.CONTROL).perform();
  await new Promise((r) => setTimeout(r, 300));
  assert.deepEqual(await app.script('return [window.innerWidth, window.devicePixelRatio]'), before);
});

test('the page cannot be navigated away or open windows (a dropped file included)', async () => {
  const start = await app.script('return location.href');
  assert.match(start, /^app:\/\/localhost\//);
  const opened = await app.script("return window.open('app://localhost/index.html') === null");
  assert.equal(opened, true);
  for (const target of ['file:///etc/hostname', 'https://example.invalid/', 'data:text/html,hello']) {
    await app.script('location.href = arguments[0]', target);
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(await app.script('return location.href'), start, target);
    assert.equal(await app.script("return typeof window.vesperlumen"), 'object');
  }
});

test('File menu accelerators send the menu events with a null payload', async () => {
  const id = app.x11('xdotool', ['search', '--name', '^VesperLumen$']).trim().split('\n')[0];
  app.x11('xdotool', ['windowactivate', id]);
  await new Promise((r) => setTimeout(r, 300));
  await app.driver.executeAsyncScript(`
    const done = arguments[0];
    window.__menuSeen = [];
    Promise.all(['menu:new-song', 'menu:new-event'].map((name) =>
      window.vesperlumen.listen(name, (e) => window.__menuSeen.push([e.event, e.payload]))))
      .then((stops) => { window.__menuStops = stops; done(); });`);
  // Real key presses (XTEST) into the focused control window.
  app.x11('xdotool', ['key', 'ctrl+n']);
  app.x11('xdotool', ['key', 'ctrl+shift+n']);
  const seen = await app.driver.wait(async () => {
    const s = await app.script('return window.__menuSeen');
    return s.length >= 2 ? s : null;
  }, patience(5000));
  assert.deepEqual(seen, [['menu:new-song', null], ['menu:new-event', null]]);
  await app.script('window.__menuStops.forEach((stop) => stop())');
});

test('the File menu shortcuts work in the stream window too', async () => {
  await app.call('open_stream_window');
  try {
    const stream = await app.driver.wait(async () => {
      try { return app.x11('xdotool', ['search', '--name', '^VesperLumen Stream$']).trim().split('\n')[0] || null; } catch { return null; }
    }, patience(10000));
    await app.driver.executeAsyncScript(`
      const done = arguments[0];
      window.__menuSeen = [];
      window.vesperlumen.listen('menu:new-song', (e) => window.__menuSeen.push([e.event, e.sender]))
        .then((stop) => { window.__menuStop = stop; done(); });`);
    // The operator clicks into the stream window, then presses Ctrl+N there.
    app.x11('xdotool', ['windowactivate', '--sync', stream]);
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(app.x11('xdotool', ['getactivewindow', 'getwindowname']).trim(), 'VesperLumen Stream');
    app.x11('xdotool', ['key', 'ctrl+n']);
    const seen = await app.driver.wait(async () => {
      const s = await app.script('return window.__menuSeen');
      return s.length ? s : null;
    }, patience(5000));
    assert.deepEqual(seen, [['menu:new-song', null]]);
    await app.script('window.__menuStop()');
  } finally {
    await app.call('close_all_screens');
  }
});

test('restored, the control window gives its page 1200×760', async () => {
  // A double click on the title bar restores a maximized window (the window manager's own gesture).
  app.x11('xdotool', ['mousemove', '--sync', '600', '8', 'click', '--repeat', '2', '--delay', '80', '1']);
  const inner = await app.driver.wait(async () => {
    const size = await app.script('return [window.innerWidth, window.innerHeight]');
    return size[0] < 1900 ? size : null;
  }, patience(5000));
  await new Promise((r) => setTimeout(r, 300));
  assert.deepEqual(await app.script('return [window.innerWidth, window.innerHeight]'), [1200, 760], `first seen ${inner}`);
  await app.driver.manage().window().maximize();
});

test('restored, the control window keeps its minimum size', async () => {
  const win = app.driver.manage().window();
  await win.setRect({ width: 500, height: 300 });
  const rect = await win.getRect();
  assert.ok(rect.width >= 800 && rect.height >= 500, JSON.stringify(rect));
  const inner = await app.script('return [window.innerWidth, window.innerHeight]');
  assert.ok(inner[0] >= 800 && inner[1] >= 500, `page ${inner}`);
  await win.maximize();
});

// `openForMs`: how long the dialog stays open before the keys, with nothing else going on.
async function dialogAnswer(startScript, title, keys, openForMs = 500) {
  await app.script(`window.__dialog = undefined; ${startScript}
    .then((v) => { window.__dialog = { ok: v }; }, (e) => { window.__dialog = { err: String(e) }; });`);
  const id = await app.driver.wait(async () => {
    try { return app.x11('xdotool', ['search', '--name', `^${title}$`]).trim().split('\n')[0] || null; } catch { return null; }
  }, patience(10000));
  await new Promise((r) => setTimeout(r, openForMs));
  app.x11('xdotool', ['windowactivate', '--sync', id]);
  await new Promise((r) => setTimeout(r, 500));
  for (const k of keys) app.x11('xdotool', ['key', k]);
  return app.driver.wait(async () => app.script('return window.__dialog'), patience(10000));
}

test('native dialogs: a save path is answered, a cancelled open is null', async () => {
  const folder = fs.mkdtempSync(path.join(app.dataHome, 'dialog-'));
  const saved = await dialogAnswer(
    `import('app://localhost/js/api.js').then((api) => api.chooseSavePath({ title: 'E2E save', defaultPath: ${JSON.stringify(path.join(folder, 'run sheet.txt'))}, filters: [{ name: 'Text', extensions: ['txt'] }] }))`,
    'E2E save', ['Return']);
  assert.deepEqual(saved, { ok: path.join(folder, 'run sheet.txt') });
  const cancelled = await dialogAnswer(
    `import('app://localhost/js/api.js').then((api) => api.chooseFiles({ title: 'E2E open', multiple: true, filters: [{ name: 'Video', extensions: ['mp4', 'webm'] }] }))`,
    'E2E open', ['Escape']);
  assert.deepEqual(cancelled, { ok: null });
});

// The engine drops its shared script context after ten idle seconds: an answer
// made in the dropped one was read by another engine instance, and the program
// could crash later (seen as the window vanishing after an import).
test('a dialog left open while the program idles still answers, and the program goes on', async () => {
  const folder = fs.mkdtempSync(path.join(app.dataHome, 'dialog-'));
  for (const round of [1, 2]) {
    const file = path.join(folder, `service ${round}.txt`);
    const saved = await dialogAnswer(
      `import('app://localhost/js/api.js').then((api) => api.chooseSavePath({ title: 'E2E save', defaultPath: ${JSON.stringify(file)} }))`,
      'E2E save', ['Return'], 15000);
    assert.deepEqual(saved, { ok: file });
    const versions = await app.script(`return import('app://localhost/js/api.js')
      .then((api) => Promise.all(Array.from({ length: 20 }, () => api.getAppVersion())))`);
    assert.equal(new Set(versions).size, 1);
  }
});

test('files dropped on the control window arrive as drag events and the page stays', async () => {
  const dropped = path.join(app.dataHome, 'dropped clip.webm');
  fs.copyFileSync(path.join(app.appDir, 'media', 'clip.webm'), dropped);
  await app.driver.executeAsyncScript(`
    const done = arguments[0];
    window.__drag = [];
    Promise.all(['drag:enter', 'drag:leave', 'drag:drop'].map((name) =>
      window.vesperlumen.listen(name, (e) => window.__drag.push([e.event, e.payload])))).then(() => done());`);
  const start = await app.script('return location.href');
  const source = spawn('/usr/bin/python3', [path.join(here, 'fixtures', 'drag_source.py'), dropped],
    { stdio: ['ignore', 'pipe', 'inherit'], env: { ...process.env, DISPLAY: app.display } });
  try {
    await new Promise((resolve, reject) => {
      const t = setTimeout(() => reject(new Error('drag source did not start')), 10000);
      source.stdout.on('data', (d) => { if (String(d).includes('ready')) { clearTimeout(t); resolve(); } });
    });
    await new Promise((r) => setTimeout(r, 500));
    app.x11('xdotool', ['mousemove', '--sync', '100', '70', 'mousedown', '1']);
    for (const [x, y] of [[130, 90], [200, 150], [400, 300], [700, 450], [900, 500], [905, 505]]) {
      app.x11('xdotool', ['mousemove', '--sync', String(x), String(y)]);
      await new Promise((r) => setTimeout(r, 100));
    }
    app.x11('xdotool', ['mouseup', '1']);
    const seen = await app.driver.wait(async () => {
      const s = await app.script('return window.__drag');
      return s.some(([e]) => e === 'drag:drop') ? s : null;
    }, patience(10000));
    assert.deepEqual(seen[0], ['drag:enter', { paths: [dropped] }]);
    assert.deepEqual(seen.at(-1), ['drag:drop', { paths: [dropped] }]);
    assert.equal(await app.script('return location.href'), start);
  } finally {
    source.kill('SIGKILL');
  }
});
