import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { getPref, setPref, removePref, getJson, setJson, getFlag, getSize, PREFERENCE_KEYS } from '../../web/js/prefs.js';
import { fakeStorage, restoreStorage, useStorage } from './storage-support.js';

afterEach(restoreStorage);

test('texts round-trip; absent keys answer the fallback', () => {
  useStorage(fakeStorage());
  assert.equal(getPref('x'), null);
  assert.equal(getPref('x', 'dflt'), 'dflt');
  assert.equal(setPref('x', 12), true);
  assert.equal(getPref('x', 'dflt'), '12');
  removePref('x');
  assert.equal(getPref('x', 'dflt'), 'dflt');
});

test('getJson answers the fallback for broken JSON and null, but keeps false and 0', () => {
  const storage = fakeStorage();
  useStorage(storage);
  const cases = [['[1,', 'fb'], ['null', 'fb'], ['false', false], ['0', 0], ['{"a":1}', { a: 1 }], ['', 'fb']];
  for (const [text, expected] of cases) {
    storage.map.set('k', text);
    assert.deepEqual(getJson('k', 'fb'), expected, `stored ${JSON.stringify(text)}`);
  }
  assert.equal(setJson('k', { b: [1, 2] }), true);
  assert.deepEqual(getJson('k', null), { b: [1, 2] });
  const cyclic = {};
  cyclic.self = cyclic;
  assert.equal(setJson('k', cyclic), false);
});

test('no call throws when storage is missing, refuses writes or refuses reads', () => {
  const cases = [[undefined, false], [fakeStorage({ refuseWrites: true }), false], [fakeStorage({ refuseReads: true }), true]];
  for (const [storage, writes] of cases) {
    useStorage(storage);
    assert.equal(setPref('a', '1'), writes);
    assert.equal(setJson('a', [1]), writes);
    assert.equal(getPref('a', 'fb'), 'fb');
    assert.equal(getJson('a', 'fb'), 'fb');
    assert.doesNotThrow(() => removePref('a'));
    assert.equal(getFlag('autoLive', true), true);
    assert.equal(getFlag('showChords', false), false);
  }
});

test('a storage whose property itself throws counts as missing', () => {
  Object.defineProperty(globalThis, 'localStorage', { get() { throw new Error('denied'); }, configurable: true });
  assert.equal(getPref('a', 'fb'), 'fb');
  assert.equal(setPref('a', 'x'), false);
});

test('switches count only the value that differs from the default', () => {
  const storage = fakeStorage();
  useStorage(storage);
  for (const [text, onByDefault, offByDefault] of [['1', true, true], ['0', false, false], ['yes', true, false], [null, true, false]]) {
    if (text == null) storage.map.delete('k');
    else storage.map.set('k', text);
    assert.equal(getFlag('k', true), onByDefault, `default on, stored ${text}`);
    assert.equal(getFlag('k', false), offByDefault, `default off, stored ${text}`);
  }
});

test('pane sizes are used only when they read as a non-zero number', () => {
  const storage = fakeStorage();
  useStorage(storage);
  for (const [text, expected] of [['0', null], ['abc', null], ['', null], ['  ', null], ['412.6', 412.6], ['-5', -5], ['Infinity', null]]) {
    storage.map.set('w-list', text);
    assert.equal(getSize('w-list'), expected, `stored ${JSON.stringify(text)}`);
  }
});

test('the reset key list leaves the per-song and per-screen choices alone', () => {
  assert.equal(PREFERENCE_KEYS.length, 16);
  assert.equal(PREFERENCE_KEYS[0], 'display');
  assert.equal(PREFERENCE_KEYS.at(-1), 'theme');
  for (const kept of ['transpose', 'screens', 'serviceTimer', 'mediaTab', 'mediaView', 'audioVolume']) {
    assert.ok(!PREFERENCE_KEYS.includes(kept), kept);
  }
});
