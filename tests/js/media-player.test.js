import { test } from 'node:test';
import assert from 'node:assert/strict';
import { playPauseCommand, storedVolume, timeText } from '../../web/js/media-player.js';
import { createProbeQueue } from '../../web/js/probe-queue.js';
import { mediaItemPayload } from '../../web/js/media-item-dialog.js';
import { choiceOf, startState } from '../../web/js/background-picker.js';
import { indexAfterDelete, usesOf } from '../../web/js/media-view.js';

test('times and stored volumes', () => {
  const times = [[Number.NaN, '0:00'], [Infinity, '0:00'], [-1, '0:00'], [59.9, '0:59'], [61.9, '1:01'], [3600, '60:00']];
  for (const [s, want] of times) assert.equal(timeText(s), want, String(s));
  const volumes = [[null, 1], ['abc', 1], ['', 1], ['1.5', 1], ['-2', 0], ['0', 0], ['0.25', 0.25]];
  for (const [text, want] of volumes) assert.equal(storedVolume(text), want, String(text));
});

test('Play and Pause are sent for the state the player shows, never as a toggle', () => {
  assert.deepEqual(playPauseCommand(true), { type: 'pause' });
  assert.deepEqual(playPauseCommand(false), { type: 'play' });
});

test('at most two probes run at once; the rest wait in order, failures included', async () => {
  const queue = createProbeQueue(2);
  const started = [];
  const finish = new Map();
  const job = (name) => () => new Promise((resolve, reject) => {
    started.push(name);
    finish.set(name, { resolve, reject });
  });
  const results = ['a', 'b', 'c', 'd'].map((name) => queue.run(job(name)));
  await Promise.resolve();
  assert.deepEqual(started, ['a', 'b']);
  assert.equal(queue.waiting, 2);
  finish.get('a').reject(new Error('no metadata'));
  await assert.rejects(results[0], /no metadata/);
  await new Promise((r) => setImmediate(r));
  assert.deepEqual(started, ['a', 'b', 'c']);
  assert.equal(queue.running, 2);
  finish.get('b').resolve('B');
  finish.get('c').resolve('C');
  assert.equal(await results[1], 'B');
  await new Promise((r) => setImmediate(r));
  assert.deepEqual(started, ['a', 'b', 'c', 'd']);
  finish.get('d').resolve('D');
  assert.deepEqual(await Promise.all(results.slice(1)), ['B', 'C', 'D']);
  assert.equal(queue.running, 0);
});

test('run-sheet media items carry their fields in order', () => {
  const video = { id: 4, kind: 'video' };
  const cases = [
    [{ kind: 'video', media: video, title: 'Intro', autoplay: false, item: { repeat: true } },
      { kind: 'video', media_id: 4, title: 'Intro', autoplay: false, repeat: true }],
    [{ kind: 'audio', media: { id: 9 }, title: '', autoplay: true, item: null },
      { kind: 'audio', media_id: 9, title: '', repeat: false }],
  ];
  for (const [args, want] of cases) {
    const payload = mediaItemPayload(args);
    assert.deepEqual(payload, want);
    assert.deepEqual(Object.keys(payload), Object.keys(want));
  }
});

test('the background dialog starts from the setting and hands on the choice', () => {
  assert.equal(startState({ mode: 'inherit' }, null).mode, 'color', 'no inherit choice without its label');
  assert.equal(startState({ mode: 'inherit' }, 'Same as the item above').mode, 'inherit');
  assert.deepEqual(startState(null, null), { mode: 'color', color: '#000000', mediaId: null, dim: 0, fit: 'cover', text: null });
  const state = { mode: 'media', color: '#000000', mediaId: 3, dim: 40, fit: 'stretch', text: '#ffe066' };
  assert.deepEqual(choiceOf(state), { mode: 'media', media_id: 3, dim: 40, fit: 'stretch', text: '#ffe066' });
  assert.equal(choiceOf({ ...state, mediaId: null }), null);
  assert.deepEqual(choiceOf({ ...state, mode: 'color', color: '#0b1d3a' }), { mode: 'color', color: '#0b1d3a', text: '#ffe066' });
  assert.deepEqual(choiceOf({ ...state, mode: 'inherit' }), { mode: 'inherit' });
});

test('the Delete question names the uses; the selection moves to the next item', () => {
  assert.deepEqual(usesOf({ events: 1, items: 3 }, true), ['1 event', '3 run-sheet items', 'the default background']);
  assert.deepEqual(usesOf({ events: 2, items: 0 }, false), ['2 events']);
  assert.deepEqual(usesOf({ events: 0, items: 1, themes: 2 }, false), ['1 run-sheet item', '2 themes']);
  assert.deepEqual(usesOf({ events: 0, items: 0 }, false), []);
  const after = [[[1, 2], 1], [[2, 2], 1], [[0, 0], -1], [[0, 4], 0]];
  for (const [[index, length], want] of after) assert.equal(indexAfterDelete(index, length), want, `${index} of ${length}`);
});
