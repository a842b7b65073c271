// The theme commands in the real program: a theme with a picture saved,
// exported to a file, and imported with its picture into a fresh profile; a
// bad file refused without a trace; the system fonts listed.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launch, stopAll } from './harness.js';
import { makePicture } from './output-support.js';

after(stopAll);

const refused = (promise) => promise.then((v) => `answered ${JSON.stringify(v)}`, (e) => e.message);

test('a theme travels with its picture to a fresh profile, and a bad file changes nothing', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vl-e2e-themes-'));
  const file = path.join(dir, 'Evening.vltheme');
  const picture = makePicture(dir, 'Hills.png');
  let theme;
  const first = await launch();
  try {
    const [{ item }] = await first.call('import_media_paths', { paths: [picture] });
    const [builtin] = await first.call('list_themes');
    theme = { ...builtin.theme, background: { ...builtin.theme.background, mode: 'image', media_id: item.id } };
    const id = await first.call('create_theme', { name: ' Evening ', theme });
    assert.equal(await refused(first.call('set_item_theme', { id: 999, themeId: id })), 'Not found');
    assert.equal(await refused(first.call('set_event_theme', { id: 1, themeId: 999 })), 'That theme no longer exists.');
    assert.equal(await first.call('export_theme', { id, path: file }), null);
    assert.equal(await refused(first.call('export_theme', { id, path: 'Evening.vltheme' })), 'Choose a .vltheme file.');

    const fonts = await first.call('list_system_fonts');
    assert.ok(fonts.length > 0 && fonts.every((f) => typeof f.name === 'string' && Array.isArray(f.scripts)));
    assert.ok(fonts.some((f) => f.scripts.includes('latin')));
  } finally {
    await first.stop();
  }

  const second = await launch();
  try {
    const bad = path.join(dir, 'Bad.vltheme');
    fs.writeFileSync(bad, Buffer.concat([fs.readFileSync(file), Buffer.from('x')]));
    assert.equal(await refused(second.call('import_theme', { path: bad })), 'This is not a valid theme file.');
    assert.deepEqual(await second.call('list_media'), []);
    assert.equal((await second.call('list_themes')).length, 8);

    const id = await second.call('import_theme', { path: file });
    const row = (await second.call('list_themes')).find((t) => t.id === id);
    assert.equal(row.name, 'Evening');
    const [copy] = await second.call('list_media');
    assert.equal(copy.name, 'Hills');
    assert.deepEqual(fs.readFileSync(copy.path), fs.readFileSync(picture));
    assert.deepEqual(row.theme, { ...theme, background: { ...theme.background, media_id: copy.id } });

    assert.equal(await second.call('reset_themes'), null);
    assert.deepEqual((await second.call('list_themes')).map((t) => t.id), [1, 2, 3, 4, 5, 6, 7, 8]);
  } finally {
    await second.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
