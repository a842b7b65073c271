import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { createStore } from '../../web/js/store.js';
import { FALLBACK_THEME, blankLayer } from '../../web/js/theme-model.js';
import {
  clearThemeIds, enrichTheme, resolveTheme, themeStoreOf, withThemeRow,
} from '../../web/js/theme.js';
import { loadConfigs, saveConfigs, withoutThemes } from '../../web/js/screens/config.js';
import { restoreStorage, useFakeStorage } from './storage-support.js';

afterEach(restoreStorage);

const themeNamed = (font) => ({ ...FALLBACK_THEME, font, layers: [] });
const rows = [
  { id: 3, name: 'Default', theme: themeNamed('first') },
  { id: 7, name: 'Lower third', theme: themeNamed('seventh') },
];

function storeWith({ list = rows, themeId = null, media = {} } = {}) {
  return createStore({ ...themeStoreOf(list), display: { themeId }, media });
}

test('a slide is drawn with its theme, else the default, else the first, else the fallback', () => {
  const cases = [
    { id: 7, themeId: 3, font: 'seventh' },
    { id: 99, themeId: 7, font: 'seventh' },
    { id: null, themeId: 7, font: 'seventh' },
    { id: 99, themeId: 42, font: 'first' },
    { id: null, themeId: null, font: 'first' },
    { id: 3, themeId: null, list: [], font: FALLBACK_THEME.font },
  ];
  for (const { id, themeId, list, font } of cases) {
    const theme = resolveTheme(id, storeWith({ themeId, list }));
    assert.equal(theme.font, font, `id ${id}, default ${themeId}`);
  }
  assert.equal(resolveTheme(null, storeWith({ list: [] })).layers.length, FALLBACK_THEME.layers.length);
});

test('rows without an integer id or a theme are left out of the store', () => {
  const { themeList, themes } = themeStoreOf([...rows, { id: '9', name: 'x', theme: {} }, { id: 10, name: 'y' }, null]);
  assert.deepEqual(themeList.map((r) => r.id), [3, 7]);
  assert.deepEqual(Object.keys(themes), ['3', '7']);
  assert.deepEqual(themeStoreOf('nonsense'), { themeList: [], themes: {} });
});

test('pictures get their library file; a missing picture gets none, in groups and backgrounds too', () => {
  const media = { 5: { id: 5, path: '/m/a b.png', kind: 'image' }, 6: { id: 6, path: '', kind: 'image' } };
  const theme = {
    ...FALLBACK_THEME,
    background: { ...FALLBACK_THEME.background, mode: 'image', media_id: 5 },
    layers: [
      blankLayer('l1', 'image', { media_id: 5 }),
      blankLayer('l2', 'image', { media_id: 6, url: 'file:///stale.png' }),
      blankLayer('g1', 'group', { children: [blankLayer('l3', 'image', { media_id: 5 }), blankLayer('l4', 'image', { media_id: 8 })] }),
    ],
  };
  const out = enrichTheme(theme, storeWith({ media }));
  assert.equal(out.layers[0].url, 'file:///m/a%20b.png');
  assert.equal('url' in out.layers[1], false);
  assert.equal(out.layers[2].children[0].url, 'file:///m/a%20b.png');
  assert.equal('url' in out.layers[2].children[1], false);
  assert.equal(out.background.url, 'file:///m/a%20b.png');
  assert.equal('url' in theme.layers[0], false, 'the stored theme is not changed');
  const missing = enrichTheme({ ...theme, background: { ...theme.background, media_id: 9 } }, storeWith({ media }));
  assert.equal('url' in missing.background, false);
});

test('a saved row replaces its name and theme in the list and the map', () => {
  const state = themeStoreOf(rows);
  const next = withThemeRow(state, 7, 'Renamed', themeNamed('new'));
  assert.deepEqual(next.themeList.map((r) => r.name), ['Default', 'Renamed']);
  assert.equal(next.themes[7].theme.font, 'new');
  assert.equal(state.themes[7].name, 'Lower third', 'the old state stays as it was');
  assert.deepEqual(withThemeRow(state, 99, 'None', {}).themeList, state.themeList);
});

test('theme ids that name no theme are cleared from the display default and every screen', () => {
  useFakeStorage();
  saveConfigs({ stream: { themeId: 7, shows: 'info' }, a: { themeId: 3 }, b: { on: true } });
  const store = storeWith({ themeId: 7 });
  clearThemeIds(store, (id) => id === 3);
  assert.deepEqual(loadConfigs(), { stream: { shows: 'info' }, a: { themeId: 3 }, b: { on: true } });
  assert.equal(store.get().display.themeId, null);

  clearThemeIds(store, () => false);
  assert.deepEqual(loadConfigs(), { stream: { shows: 'info' }, b: { on: true } });
  const same = { b: { on: true } };
  assert.equal(withoutThemes(same, () => false), same, 'nothing to clear keeps the same map');
});
