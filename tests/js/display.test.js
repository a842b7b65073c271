import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { DEFAULT_DISPLAY as FROM_OUTPUT } from '../../web/js/output-state.js';
import { DEFAULT_DISPLAY, TRANSITIONS, loadDisplay, updateDisplay } from '../../web/js/display.js';
import { createStore } from '../../web/js/store.js';

import { restoreStorage, useFakeStorage } from './storage-support.js';

afterEach(restoreStorage);

test('the defaults are the output state\'s own', () => {
  assert.equal(DEFAULT_DISPLAY, FROM_OUTPUT);
  assert.deepEqual(TRANSITIONS.map((t) => t.value), ['none', 'fade', 'slide', 'slideleft', 'slideright', 'zoom']);
});

test('loading merges the stored settings over the defaults and keeps keys it does not know', () => {
  const map = useFakeStorage();
  assert.deepEqual(loadDisplay(), { ...DEFAULT_DISPLAY });
  map.set('display', JSON.stringify({ translit: 'both', maxLines: 4, future: 'kept' }));
  assert.deepEqual(loadDisplay(), { ...DEFAULT_DISPLAY, translit: 'both', maxLines: 4, future: 'kept' });
  for (const text of ['not json', '[1]', '7', 'null']) {
    map.set('display', text);
    assert.deepEqual(loadDisplay(), { ...DEFAULT_DISPLAY }, text);
  }
});

test('an update merges into the store, saves the whole object and reloads the same', () => {
  const map = useFakeStorage();
  const store = createStore({ display: loadDisplay() });
  const seen = [];
  store.subscribe((state, changed) => seen.push(changed));
  updateDisplay(store, { maxLines: 6, bgTransitionMs: 800 });
  assert.equal(store.get().display.maxLines, 6);
  assert.equal(store.get().display.translit, 'off');
  assert.deepEqual(JSON.parse(map.get('display')), store.get().display);
  assert.deepEqual(loadDisplay(), store.get().display);
  assert.deepEqual(seen, [['display']]);
});

test('a refused write still changes the settings for this run', () => {
  useFakeStorage({ refuseWrites: true });
  const store = createStore({ display: loadDisplay() });
  updateDisplay(store, { themeId: 3 });
  assert.equal(store.get().display.themeId, 3);
  assert.equal(loadDisplay().themeId, null);
});
