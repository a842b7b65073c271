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

test('each stored member counts only with its type and range; the others take their defaults', () => {
  const map = useFakeStorage();
  const cases = [
    [{ maxLines: 'abc' }, {}],
    [{ maxLines: 2.5 }, {}],
    [{ maxLines: -1 }, {}],
    [{ maxLines: '4' }, {}],
    [{ maxLines: 4 }, { maxLines: 4 }],
    [{ translit: 'latin' }, {}],
    [{ translit: 'only' }, { translit: 'only' }],
    [{ bg: 'red' }, {}],
    [{ bg: '#AbCdEf' }, { bg: '#AbCdEf' }],
    [{ bgMode: 'video', bgMedia: 3 }, { bgMedia: 3 }],
    [{ bgMedia: '3', themeId: 1.5 }, {}],
    [{ themeId: 7 }, { themeId: 7 }],
    [{ bgDim: 81 }, {}],
    [{ bgDim: 40 }, { bgDim: 40 }],
    [{ bgFit: 'tile' }, {}],
    [{ bgTransition: 'zoom', bgTransitionMs: -5 }, {}],
    [{ bgTransitionMs: 800 }, { bgTransitionMs: 800 }],
    [{ langFonts: [] }, {}],
    [{ langFonts: 'ml' }, {}],
  ];
  for (const [stored, expected] of cases) {
    map.set('display', JSON.stringify({ ...stored, maxLines: stored.maxLines ?? 'abc', extra: 1 }));
    assert.deepEqual(loadDisplay(), { ...DEFAULT_DISPLAY, extra: 1, ...expected }, JSON.stringify(stored));
  }
  // Language styles keep the members of their types; an emptied style goes.
  map.set('display', JSON.stringify({
    langFonts: {
      ml: { font: 'Manjari', weight: 'bold', line_height: 1.75, scale: 0 },
      ta: { font: '', weight: null },
      en: 'Inter',
      hi: { weight: 700, scale: 120 },
    },
  }));
  assert.deepEqual(loadDisplay().langFonts, {
    ml: { font: 'Manjari', line_height: 1.75 },
    hi: { weight: 700, scale: 120 },
  });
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
