// What a page may do is decided by the native label of its window.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, stopAll } from './harness.js';

let app;
before(async () => { app = await launch(); });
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
  }, timeoutMs);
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

  // Events from the output window reach the control window.
  await switchToLabel('main');
  await app.driver.executeAsyncScript(`
    const done = arguments[0];
    window.__fromOutput = [];
    window.vesperlumen.listen('e2e:from-output', (e) => window.__fromOutput.push(e.payload)).then(() => done());`);
  await switchToLabel('out-stream');
  assert.deepEqual(await attempt("window.vesperlumen.emitTo('main', 'e2e:from-output', { n: 1 })"), { ok: null });
  await switchToLabel('main');
  const got = await app.driver.wait(async () => {
    const v = await app.script('return window.__fromOutput');
    return v.length ? v : null;
  }, 5000);
  assert.deepEqual(got, [{ n: 1 }]);

  // The call closes the calling window itself, so its answer cannot be awaited here.
  await switchToLabel('out-stream');
  await app.script("window.vesperlumen.invoke('close_all_screens'); return null;");
  await app.driver.wait(async () => (await app.driver.getAllWindowHandles()).length === 1, 5000);
  await switchToLabel('main');
});

test('an identification overlay knows its label and may call nothing', async () => {
  await app.api('identifyScreens');
  await switchToLabel('id-0', 2000);
  assert.deepEqual(await attempt("window.vesperlumen.invoke('close_all_screens')"),
    { err: 'Command close_all_screens is not allowed in window id-0' });
  assert.deepEqual(await attempt("window.vesperlumen.emit('e2e:x', 1)"), { err: 'Events are not allowed in window id-0' });
  assert.deepEqual(await attempt("window.vesperlumen.convertFileSrc('/tmp/x')"),
    { err: 'Media files are not allowed in window id-0' });
  await switchToLabel('main');
});
