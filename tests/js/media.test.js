import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import {
  chooserFilter, describeMedia, fileUrl, formatBytes, loadMedia, previewUrl, pushDropHandler, readableUrl, routeDrop, thumbSize, thumbTime,
  thumbUrl,
} from '../../web/js/media.js';
import { leftOutNote } from '../../web/js/media-row.js';
import { createStore } from '../../web/js/store.js';

afterEach(() => {
  delete globalThis.vesperlumen;
});

test('sizes and kinds read as short texts', () => {
  const sizes = [
    [0, '1 KB'], [1536, '2 KB'], [1048575, '1024 KB'], [1048576, '1.0 MB'], [314572800, '300.0 MB'],
    [1073741824, '1.0 GB'], [1610612736, '1.5 GB'], [Number.NaN, '1 KB'],
  ];
  for (const [n, want] of sizes) assert.equal(formatBytes(n), want, String(n));
  assert.equal(describeMedia({ kind: 'video', bytes: 89338675 }), 'Video · 85.2 MB');
  assert.equal(describeMedia({ kind: 'audio', bytes: 2048 }), 'Audio · 2 KB');
  assert.equal(describeMedia({ kind: 'image', bytes: 2048 }), '2 KB');
});

test('addresses of library files and thumbnails', () => {
  assert.equal(fileUrl('/home/a b/media/1.png'), 'file:///home/a%20b/media/1.png');
  assert.equal(fileUrl('/m/#?%é'), 'file:///m/%23%3F%25%C3%A9');
  const cases = [
    [{ kind: 'video', path: '/m/2.mp4', thumb: '/m/2-thumb.jpg' }, 'file:///m/2-thumb.jpg'],
    [{ kind: 'video', path: '/m/2.mp4', thumb: null }, ''],
    [{ kind: 'audio', path: '/m/3.mp3', thumb: null }, ''],
    [{ kind: 'image', path: '/m/1.png', thumb: null }, 'file:///m/1.png'],
  ];
  for (const [m, want] of cases) assert.equal(thumbUrl(m), want, JSON.stringify(m));
  assert.equal(readableUrl({ path: '/home/a/media/12.png' }), '/media-file/12.png');
  assert.equal(readableUrl({ path: '' }), '');
  assert.equal(previewUrl({ path: '/home/a/media/Photo #1.jpg' }), '/media-preview/Photo%20%231.jpg');
  assert.equal(previewUrl({ path: '' }), '');
});

test('thumbnails fit inside 320 by 320 and are never enlarged; frames are taken early', () => {
  const sizes = [
    [[4000, 3000], [320, 240]], [[200, 100], [200, 100]], [[1000, 20000], [16, 320]], [[20000, 10], [320, 1]],
    [[320, 320], [320, 320]], [[0, 0], [1, 1]],
  ];
  for (const [[w, h], [width, height]] of sizes) assert.deepEqual(thumbSize(w, h), { width, height }, `${w}x${h}`);
  const times = [[0.5, 0.25], [Number.NaN, 1], [0, 1], [Infinity, 1], [600, 1]];
  for (const [d, want] of times) assert.equal(thumbTime(d), want, String(d));
});

test('the chooser offers one filter of the wanted kinds', () => {
  assert.deepEqual(chooserFilter(['image', 'video']), {
    name: 'Images, Videos', extensions: ['png', 'jpg', 'jpeg', 'webp', 'gif', 'mp4', 'm4v', 'mov', 'webm'],
  });
  assert.equal(chooserFilter().name, 'Images, Videos, Audio');
  assert.equal(leftOutNote(['video', 'image']), 'Only images and videos can be used here. The others were added to the Media library.');
  assert.equal(leftOutNote(['audio']), 'Only audio files can be used here. The others were added to the Media library.');
});

test('an older library answer never replaces a newer one', async () => {
  const pending = [];
  globalThis.vesperlumen = { invoke: () => new Promise((resolve) => pending.push(resolve)) };
  const store = createStore({ mediaList: [], media: {} });
  const first = loadMedia(store);
  const second = loadMedia(store);
  const newer = [{ id: 2, name: 'b' }, { id: 1, name: 'a' }];
  pending[1](newer);
  await second;
  pending[0]([{ id: 1, name: 'a' }]);
  await first;
  assert.deepEqual(store.get().mediaList, newer);
  assert.deepEqual(Object.keys(store.get().media), ['1', '2']);

  // With the newer load failing, the older answer still counts.
  const again = [loadMedia(store), loadMedia(store)];
  pending[3](Promise.reject(new Error('busy')));
  await assert.rejects(again[1], /busy/);
  assert.equal(store.get().mediaError, 'busy', 'the failure is told, not shown as an empty library');
  assert.deepEqual(store.get().mediaList, newer, 'what was listed stays');
  pending[2]([{ id: 5, name: 'e' }]);
  await again[0];
  assert.deepEqual(store.get().mediaList.map((m) => m.id), [5]);
  assert.equal(store.get().mediaError, null);
});

test('a drop goes down the stack until a handler keeps it', () => {
  const seen = [];
  const offLow = pushDropHandler((paths) => seen.push(['low', paths]));
  const offHigh = pushDropHandler((paths) => {
    seen.push(['high', paths]);
    return false;
  });
  routeDrop(['/a.png']);
  assert.deepEqual(seen, [['high', ['/a.png']], ['low', ['/a.png']]]);
  seen.length = 0;
  offLow();
  routeDrop(['/b.png']);
  routeDrop([]);
  assert.deepEqual(seen, [['high', ['/b.png']]]);
  offHigh();
  routeDrop(['/c.png']);
  assert.equal(seen.length, 1);
});
