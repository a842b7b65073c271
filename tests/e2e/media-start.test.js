// The media folder holds the operator's pictures, videos and audio. A start
// beside a new events store (the old one deleted, lost or restored from an
// older copy) must leave every file as it is, and a new import must not take
// the name of one of them.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { launch, stopAll } from './harness.js';

after(stopAll);

// 21 library files with their thumbnails, as an earlier store left them.
function layLibrary(media) {
  fs.mkdirSync(media, { recursive: true });
  const exts = ['png', 'jpg', 'mp4', 'webm', 'mp3', 'wav', 'ogg'];
  for (let id = 1; id <= 21; id++) {
    fs.writeFileSync(path.join(media, `${id}.${exts[id % exts.length]}`), `library file ${id}\n`.repeat(50));
    fs.writeFileSync(path.join(media, `${id}-thumb.jpg`), `thumbnail ${id}\n`);
  }
}

function contents(media) {
  const out = {};
  for (const name of fs.readdirSync(media).sort()) out[name] = fs.readFileSync(path.join(media, name), 'latin1');
  return out;
}

test('a start with a new events store beside a full media folder keeps every file; an import takes a new name', async () => {
  let media, picture, before;
  let app = await launch({
    keepDataHome: true,
    prepare(appDir) {
      media = path.join(appDir, 'media');
      layLibrary(media);
      before = contents(media);
      picture = path.join(path.dirname(appDir), 'new picture.png');
      execFileSync('convert', ['-size', '16x16', 'xc:#aa3355', picture]);
    },
  });
  const { dataHome } = app;
  assert.equal(Object.keys(before).length, 42);
  try {
    assert.ok(fs.existsSync(path.join(app.appDir, 'events.db')), 'the start made a new store');
    assert.deepEqual(contents(media), before, 'the start left every file of the folder as it was');

    const [outcome] = await app.call('import_media_paths', { paths: [picture] });
    assert.equal(outcome.error, null);
    assert.equal(path.basename(outcome.item.path), '22.png', 'the new file is named after every file there');
    const after = contents(media);
    for (const [name, bytes] of Object.entries(before)) assert.equal(after[name], bytes, name);
  } finally {
    await app.stop();
  }

  // The next start, with the store that names one file, still keeps them all.
  app = await launch({ dataHome });
  try {
    const now = contents(media);
    assert.equal(Object.keys(now).length, 43);
    for (const [name, bytes] of Object.entries(before)) assert.equal(now[name], bytes, name);
    const list = await app.call('list_media', {});
    assert.deepEqual(list.map((m) => path.basename(m.path)), ['22.png']);
  } finally {
    await app.stop();
  }
});
