// The theme list in the store and which theme a slide is drawn with: the one
// asked for, else the default of the display settings, else the first theme,
// else the built-in fallback. Pictures get the address of their library file.
import * as api from './api.js';
import { updateDisplay } from './display.js';
import { mediaUrl } from './media.js';
import { loadConfigs, saveConfigs, withoutThemes } from './screens/config.js';
import { FALLBACK_THEME } from './theme-model.js';

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

/** The rows of `list_themes` as the store keeps them: the list and the rows by id. */
export function themeStoreOf(rows) {
  const themeList = (Array.isArray(rows) ? rows : [])
    .filter((row) => isObject(row) && Number.isInteger(row.id) && isObject(row.theme));
  const themes = {};
  for (const row of themeList) themes[row.id] = row;
  return { themeList, themes };
}

export async function loadThemes(store) {
  const { themeList, themes } = themeStoreOf(await api.listThemes());
  // Before the store changes, so the screens read the cleaned settings.
  clearThemeIds(store, (id) => !!themes[id]);
  store.set({ themeList, themes });
  return themeList;
}

/** The store's lists with one row's name and theme replaced, without asking the back end again. */
export function withThemeRow(state, id, name, theme) {
  const themeList = (state.themeList ?? []).map((row) => (row.id === id ? { ...row, name, theme } : row));
  const themes = { ...(state.themes ?? {}) };
  if (themes[id]) themes[id] = { ...themes[id], name, theme };
  return { themeList, themes };
}

/** The stored theme of the id, else of the default theme, else the first one; null when there is none. */
export function pickThemeRow(id, state) {
  const themes = state.themes ?? {};
  if (id != null && themes[id]) return themes[id];
  const fallbackId = state.display?.themeId;
  if (fallbackId != null && themes[fallbackId]) return themes[fallbackId];
  return state.themeList?.[0] ?? null;
}

export function resolveTheme(id, store) {
  const row = pickThemeRow(id, store.get());
  return enrichTheme(row ? row.theme : FALLBACK_THEME, store);
}

// A library picture with a file, or null: a picture missing from the library is not drawn.
function fileOf(mediaId, media) {
  if (mediaId == null) return null;
  const m = media?.[mediaId];
  return m && typeof m.path === 'string' && m.path !== '' ? m : null;
}

function enrichLayer(layer, media) {
  const out = { ...layer };
  if (out.kind === 'image') {
    const m = fileOf(out.media_id, media);
    if (m) out.url = mediaUrl(m);
    else delete out.url;
  }
  if (Array.isArray(out.children)) out.children = out.children.map((child) => enrichLayer(child, media));
  return out;
}

export function enrichTheme(theme, store) {
  if (!isObject(theme)) return theme;
  const media = store?.get?.().media ?? {};
  const out = { ...theme, layers: (theme.layers ?? []).map((layer) => enrichLayer(layer, media)) };
  if (isObject(theme.background)) {
    const background = { ...theme.background };
    const m = background.mode === 'image' ? fileOf(background.media_id, media) : null;
    if (m) background.url = mediaUrl(m);
    else delete background.url;
    out.background = background;
  }
  return out;
}

/**
 * Clears the display default and the screens' themes where `keep` (id) says no:
 * a stale id would otherwise be taken for whichever theme gets that id next.
 */
export function clearThemeIds(store, keep) {
  const configs = loadConfigs();
  const next = withoutThemes(configs, keep);
  if (next !== configs) saveConfigs(next);
  const id = store.get().display?.themeId;
  if (id != null && !keep(id)) updateDisplay(store, { themeId: null });
}

// Whoever holds unsaved theme edits (the editor) drops them before the themes are
// replaced; each hook answers a promise that settles once its saves are done.
const replacingHooks = new Set();

export function onThemesReplacing(hook) {
  replacingHooks.add(hook);
  return () => replacingHooks.delete(hook);
}

export async function themesReplacing() {
  await Promise.all([...replacingHooks].map((hook) => Promise.resolve().then(hook).catch(() => {})));
}
