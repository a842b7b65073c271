// Back to how the program first starts: the preferences (Reset settings) and,
// separately, the themes. Neither reloads the window or touches library data.
import { resetThemes as resetThemesCommand } from './api.js';
import { setThemePref } from './desktop.js';
import { DEFAULT_DISPLAY } from './output-state.js';
import { PREFERENCE_KEYS, removePref } from './prefs.js';
import { importOptional } from './shell/modules.js';
import { PANE_VARIABLES } from './shell/panes.js';

export function resetSettings(store) {
  for (const key of PREFERENCE_KEYS) removePref(key);
  for (const variable of PANE_VARIABLES) document.documentElement.style.removeProperty(variable);
  setThemePref('system');
  store.set({
    display: { ...DEFAULT_DISPLAY, langFonts: {} },
    autoLive: true,
    showChords: false,
    settingsOpen: false,
    timerOpen: false,
  });
}

export async function resetThemes(store) {
  // Without the theme module there is no theme list or editor in the window.
  const theme = await importOptional('theme');
  // An editor's pending save must not land on whichever theme gets its id next.
  await theme?.themesReplacing();
  await resetThemesCommand();
  if (!theme) return;
  // Theme ids are given out again after a reset, so a remembered default or
  // screen theme could name a different theme.
  theme.clearThemeIds(store, () => false);
  await theme.loadThemes(store);
}
