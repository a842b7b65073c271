// What a page may do is decided by the native label of its window.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, stopAll } from './harness.js';
import { liveState } from './output-support.js';
import { patience } from './support.js';

let app;
// Identification overlays stay long enough to be looked at on a slow machine.
before(async () => { app = await launch({ closeDelayMs: 20000 }); });
after(async () => {
  if (app) await app.stop();
  await stopAll();
});

// Switches WebDriver to the window whose page reports that label.
async function switchToLabel(label, timeoutMs = 5000) {
  return app.driver.wait(async () => {
    for (const handle of await app.driver.getAllWindowHandles()) {
      await app.driver.switchTo().window(handle);
      try {
        if (await app.script('return window.vesperlumen && window.vesperlumen.label') === label) return true;
      } catch { /* page still loading */ }
    }
    return false;
  }, patience(timeoutMs));
}

// Runs a page-object call and reports {ok} or {err}.
const attempt = (expr) => app.driver.executeAsyncScript(`
  const done = arguments[0];
  Promise.resolve().then(() => ${expr}).then((v) => done({ ok: v === undefined ? null : v }), (e) => done({ err: String(e) }));`);

test('an output window may use events and close_all_screens only', async () => {
  await app.api('openStreamWindow');
  await switchToLabel('out-stream');
  assert.deepEqual(await attempt("window.vesperlumen.invoke('list_media')"),
    { err: 'Command list_media is not allowed in window out-stream' });
  assert.deepEqual(await attempt("window.vesperlumen.invoke('get_app_version')"),
    { err: 'Command get_app_version is not allowed in window out-stream' });
  assert.deepEqual(await attempt("window.vesperlumen.openDialog({})"),
    { err: 'File dialogs are not allowed in window out-stream' });
  assert.deepEqual(await attempt("window.vesperlumen.listen('e2e:x', () => {}).then(() => 'listening')"), { ok: 'listening' });

  // An output window sends the control window its own events, and only those.
  await switchToLabel('main');
  await app.driver.executeAsyncScript(`
    const done = arguments[0];
    window.__fromOutput = [];
    Promise.all(['output:ready', 'menu:new-song', 'e2e:from-output'].map((name) =>
      window.vesperlumen.listen(name, (e) => window.__fromOutput.push([name, e.sender, e.payload])))).then(() => done());`);
  await switchToLabel('out-stream');
  assert.deepEqual(await attempt("window.vesperlumen.emitTo('main', 'e2e:from-output', { n: 1 })"),
    { err: 'Event e2e:from-output is not allowed in window out-stream' });
  assert.deepEqual(await attempt("window.vesperlumen.emitTo('main', 'menu:new-song', null)"),
    { err: 'Event menu:new-song is not allowed in window out-stream' });
  assert.deepEqual(await attempt("window.vesperlumen.emit('output:ready', { label: 'out-stream' })"), { ok: null });
  await switchToLabel('main');
  const got = await app.driver.wait(async () => {
    const v = await app.script('return window.__fromOutput');
    return v.length ? v : null;
  }, patience(5000));
  await new Promise((r) => setTimeout(r, 300));
  assert.deepEqual(await app.script('return window.__fromOutput'), [['output:ready', 'out-stream', { label: 'out-stream' }]],
    `first seen ${JSON.stringify(got)}`);
  assert.equal(await app.script("return document.getElementById('tab-songs').getAttribute('aria-selected')"), 'false');

  // The call closes the calling window itself, so no script of the driver may
  // wait in it: the window makes the call when the control window tells it to.
  await switchToLabel('out-stream');
  assert.deepEqual(await attempt(`window.vesperlumen.listen('e2e:close-now',
    () => window.vesperlumen.invoke('close_all_screens')).then(() => 'listening')`), { ok: 'listening' });
  await switchToLabel('main');
  assert.deepEqual(await attempt("window.vesperlumen.emitTo('out-stream', 'e2e:close-now', null)"), { ok: null });
  await app.driver.wait(async () => (await app.driver.getAllWindowHandles()).length === 1, patience(5000));
  await switchToLabel('main');
});

// Switches to the window of that label and reads the lines its stage shows.
async function stageLines(label) {
  await switchToLabel(label);
  return app.script("return [...document.querySelectorAll('.layer-host .line')].map((l) => l.textContent)");
}

const sendState = (target, line) => attempt(`window.vesperlumen.emitTo(${JSON.stringify(target)}, 'output:state', ${
  JSON.stringify(liveState({ lines: [{ text: line, lang: 'en' }] }))})`);

test('only the control window puts text on a screen or drives its video', async () => {
  await switchToLabel('main');
  const [monitor] = await app.api('listMonitors');
  await app.api('openScreen', 'out-0', monitor.x, monitor.y);
  await app.api('openStreamWindow');
  try {
    // Sent again until it shows: the control window's own answer to the screen's "ready" may come later.
    await app.driver.wait(async () => {
      await switchToLabel('main');
      assert.deepEqual(await sendState('out-0', 'From the control window'), { ok: null });
      await new Promise((r) => setTimeout(r, 300));
      return (await stageLines('out-0'))[0] === 'From the control window';
    }, patience(10000));

    // Neither the stream window nor the projector itself may change what the projector shows.
    await switchToLabel('out-stream');
    assert.deepEqual(await sendState('out-0', 'From the stream window'),
      { err: 'Event output:state is not allowed in window out-stream' });
    assert.deepEqual(await attempt("window.vesperlumen.emit('output:state', { black: true })"),
      { err: 'Event output:state is not allowed in window out-stream' });
    assert.deepEqual(await attempt("window.vesperlumen.emitTo('out-0', 'output:video', { type: 'toggle' })"),
      { err: 'Event output:video is not allowed in window out-stream' });
    // Its own events go to the control window only, even when it names another window.
    assert.deepEqual(await attempt("window.vesperlumen.emitTo('out-0', 'output:ready', { label: 'out-stream' })"),
      { err: 'Events to window out-0 are not allowed in window out-stream' });
    await switchToLabel('out-0');
    assert.deepEqual(await sendState('out-0', 'From the projector'),
      { err: 'Event output:state is not allowed in window out-0' });
    await new Promise((r) => setTimeout(r, 300));
    assert.deepEqual(await stageLines('out-0'), ['From the control window']);
  } finally {
    await switchToLabel('main');
    await app.api('closeAllScreens');
    await app.driver.wait(async () => (await app.driver.getAllWindowHandles()).length === 1, patience(5000));
  }
});

test('an identification overlay knows its label and may call nothing', async () => {
  await switchToLabel('main');
  await app.api('identifyScreens');
  await switchToLabel('id-0');
  assert.deepEqual(await attempt("window.vesperlumen.invoke('close_all_screens')"),
    { err: 'Command close_all_screens is not allowed in window id-0' });
  assert.deepEqual(await attempt("window.vesperlumen.emit('e2e:x', 1)"), { err: 'Events are not allowed in window id-0' });
  assert.deepEqual(await attempt("window.vesperlumen.convertFileSrc('/tmp/x')"),
    { err: 'Media files are not allowed in window id-0' });
  await switchToLabel('main');
});
