import { test } from 'node:test';
import assert from 'node:assert/strict';
import { afterEach } from 'node:test';
import { allTransposes, describeKey, getTranspose, setTranspose, wrapSemitones } from '../../web/js/transpose.js';
import { restoreStorage, useFakeStorage } from './storage-support.js';

afterEach(restoreStorage);

test('key changes wrap into -5 to +6', () => {
  const cases = [[7, -5], [6, 6], [-6, 6], [-7, 5], [12, 0], [0, 0], [-12, 0], [13, 1], [-1, -1], [-5, -5], [25, 1]];
  for (const [given, stored] of cases) assert.equal(wrapSemitones(given), stored, `${given}`);
  assert.ok(Object.is(wrapSemitones(-12), 0), 'no negative zero');
});

test('without local storage a change is not stored and reads as none', () => {
  // node has no local storage: the write is refused and the old (no) change stays.
  assert.equal(setTranspose(5, 2), 0);
  assert.equal(getTranspose(5), 0);
});

test('a stored change counts only as a whole number of semitones in range', () => {
  const map = useFakeStorage();
  map.set('transpose', JSON.stringify({ 1: 2, 2: 2.5, 3: '2', 4: -5, 5: 7, 6: 1e12, 7: null, 8: 6 }));
  assert.deepEqual(allTransposes(), { 1: 2, 4: -5, 8: 6 });
  const read = [1, 2, 3, 4, 5, 6, 7, 8, 9].map(getTranspose);
  assert.deepEqual(read, [2, 0, 0, -5, 0, 0, 0, 6, 0]);
  assert.equal(getTranspose('constructor'), 0);
  map.set('transpose', '[2]');
  assert.equal(getTranspose(0), 0);
});

test('the key control label', () => {
  const cases = [
    [{ key: 'G', original_key: 'G' }, 0, 'Key G', 'The original key'],
    [{ key: null, original_key: null }, 0, 'Original key', 'The original key'],
    [{ key: 'A', original_key: 'G' }, 2, 'G \u2192 A', '+2 from the original. Click to go back.'],
    [{ key: null, original_key: null }, -3, '\u22123 semitones', '\u22123 from the original. Click to go back.'],
    [{ key: 'G major', original_key: null }, 1, '+1 semitones', '+1 from the original. Click to go back.'],
  ];
  for (const [song, n, label, tooltip] of cases) assert.deepEqual(describeKey(song, n), { label, tooltip });
});
