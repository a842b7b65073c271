// What a page hands the host through the raw message channel (not only through
// the page object's own wrappers) is read whole and bounded: a NUL does not cut
// a name or a text short, and nesting that would exhaust the stack of whatever
// walks it is refused, from the control window and from an output window alike.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { launch, stopAll } from './harness.js';
import { switchToLabel } from './output-support.js';

let app;
before(async () => {
  app = await launch({
    prepare(appDir) {
      fs.mkdirSync(path.join(appDir, 'media'), { recursive: true });
      fs.writeFileSync(path.join(appDir, 'media', 'a.png'), 'a picture in the media folder');
    },
  });
});
after(async () => {
  if (app) await app.stop();
  await stopAll();
});

// Posts one message as it stands and reports {ok} or {err}.
const post = (message) => app.driver.executeAsyncScript(`
  const [message, done] = arguments;
  window.webkit.messageHandlers.vesperlumen.postMessage(message)
    .then((v) => done({ ok: v === undefined ? null : v }), (e) => done({ err: String(e && e.message || e) }));`, message);

const DEEP = '['.repeat(100000) + ']'.repeat(100000);

test('a NUL inside a command name, its arguments or a path is read as part of it', async () => {
  assert.deepEqual(await post({ op: 'invoke', name: 'get_song\u0000x', args: '{"id":1}' }),
    { err: 'Command get_song\\u0000x not found' });
  const junk = await post({ op: 'invoke', name: 'get_song', args: '{"id":1}\u0000junk' });
  assert.match(junk.err, /^invalid args for command get_song: /);
  const payload = await post({ op: 'emit', event: 'e2e:x', payload: '{"a":1}\u0000junk' });
  assert.match(payload.err, /^Invalid event payload: /);

  const inside = path.join(app.appDir, 'media', 'a.png');
  const cut = await post({ op: 'media-url', path: `${inside}\u0000/../../songs.db` });
  assert.match(cut.err, /^Not a file in the media folder: /);
});

test('nesting beyond the limit is refused before anything walks it, and the program goes on', async () => {
  for (const message of [
    { op: 'emit', event: 'e2e:deep', payload: DEEP },
    { op: 'emit', target: 'main', event: 'e2e:deep', payload: DEEP },
    { op: 'invoke', name: 'log_frontend_error', args: `{"message":"x","source":${DEEP}}` },
    { op: 'open-dialog', options: DEEP },
  ]) {
    const r = await post(message);
    assert.match(r.err ?? '', /nesting deeper than 128 levels$/, JSON.stringify(message).slice(0, 80));
  }
  // Ordinary nesting still passes.
  assert.deepEqual(await post({ op: 'emit', event: 'e2e:ok', payload: '['.repeat(100) + ']'.repeat(100) }), { ok: 'null' });

  await app.api('openStreamWindow');
  await switchToLabel(app, 'out-stream');
  const fromOutput = await post({ op: 'emit', target: 'main', event: 'output:ready', payload: DEEP });
  assert.match(fromOutput.err ?? '', /nesting deeper than 128 levels$/);
  await switchToLabel(app, 'main');
  assert.equal(await app.api('getAppVersion'), '0.1.0');
  await app.api('closeAllScreens');
});

test('a call carries at most 4 MB, as arguments or as a raw body; messages quote only the start of what they got', async () => {
  const big = 'x'.repeat(4 * 1024 * 1024);
  for (const message of [
    { op: 'invoke', name: 'preview_slides', args: JSON.stringify({ body: big }) },
    { op: 'invoke', name: 'save_media_thumb', args: '{}', body: `${big}xxxx`, headers: { 'x-id': '1' } },
  ]) {
    assert.deepEqual(await post(message), { err: `invalid args for command ${message.name}: more than 4 MB` });
  }
  // Under the bound the command itself answers, with its own limit.
  const song = await post({ op: 'invoke', name: 'preview_slides', args: JSON.stringify({ body: big.slice(0, 2e6) }) });
  assert.deepEqual(song, { err: 'The song is too long: a song holds at most 256 KB of text.' });
  for (const message of [
    { op: 'invoke', name: `nothing${big.slice(0, 1e6)}`, args: '{}' },
    { op: 'emit', event: `e2e:${big.slice(0, 1e6)}`, payload: 'null' },
    { op: `op${big.slice(0, 1e6)}` },
    { op: 'invoke', name: 'get_song', args: JSON.stringify({ id: big.slice(0, 1e6) }) },
    { op: 'invoke', name: 'get_song', args: `{"id":"${big.slice(0, 1e6)}` },
  ]) {
    const r = await post(message);
    assert.ok(r.err && r.err.length < 400, `${JSON.stringify(message).slice(0, 60)}: ${String(r.err).slice(0, 200)}`);
  }
  assert.equal(await app.api('getAppVersion'), '0.1.0');
});
