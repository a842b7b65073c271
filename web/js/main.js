// The control window's composition root: the one store, the six tabs, the
// toolbar, the Live pane with its previews, and the live content that goes to
// the output windows. It only wires: every tab's logic lives in its view.
//
// Views follow one contract (js/shell/views.js): the factory of each takes one
// context object and answers { el, focus(), activate(), actions }. The modules
// of the other subsystems are loaded by file name (MODULES) and their views
// made in the order the window needs them; a module that is not shipped yet
// leaves its region empty with its controls disabled, and a module that is
// there without the factory the shell looks for is logged.
import * as api from './api.js';
import { initDesktopFeel, initTheme } from './desktop.js';
import { createStore } from './store.js';
import { getFlag, setFlag, getJson } from './prefs.js';
import { initShortcuts, on, isTextTarget } from './shortcuts.js';
import { initErrorLog, reportError } from './error-log.js';
import { commitFocusedField, initCloseGuard } from './shell/close-guard.js';
import { readDisplay } from './output-state.js';
import { createBibleShell, pickVersion } from './bible-shell.js';
import { exportLookup, importOptional, loadModules } from './shell/modules.js';
import { MODULES } from './shell/optional-modules.js';
import { createLivePreviews, fillLivePanes } from './shell/live-pane.js';
import { createOutputState } from './shell/output.js';
import { initPaneSplitters } from './shell/panes.js';
import { createEventsBackgroundHolder, initDisplayStrips } from './shell/strips.js';
import { activateView, createView, routeTabActions } from './shell/views.js';

const TABS = ['events', 'songs', 'bible', 'media', 'themes', 'screens'];
const SEARCH_TABS = {
  songs: { slot: 'search-slot-songs', placeholder: 'Search title or lyrics', label: 'Search songs' },
  bible: { slot: 'search-slot-bible', placeholder: 'Go to a verse (John 3:16) or search words', label: 'Go to Bible reference' },
};
const SETTINGS_TOOLTIP = 'Settings (Cmd/Ctrl+,)';
// The Latin faces of the window's font, loaded while the page is hidden: a
// hidden page lays out no text and asks for none, and a face that arrived once
// the page was shown would repaint it.
const FIRST_SCREEN_FONTS = ['400', '500', '700'].map((weight) => `${weight} 1em Inter`);
const ANNOUNCE_MS = 4000;

const byId = (id) => document.getElementById(id);
const regionOf = (tab) => document.querySelector(`.region[data-tab="${tab}"]`);
const modalOpen = () => !!document.querySelector('.modal-backdrop');

// Failures of loads started without a handler go to the log only.
const quietly = (promise, source) => Promise.resolve(promise).catch((error) => reportError(error, source));

// The page is not drawn until its first screen is complete (html.starting):
// each stage on the way there (the bare panes, the views, the lists) would
// repaint the whole window. A list that never answers does not leave it blank.
const FIRST_SCREEN_LIMIT_MS = 5000;
let pageShown = false;
function showPage() {
  if (pageShown) return;
  pageShown = true;
  document.documentElement.classList.remove('starting');
  performance.mark('first-screen');
  // The pane sizes are kept within the window's, which a hidden page has not.
  initPaneSplitters();
}

function disableRegion(tab) {
  const region = regionOf(tab);
  if (!region) return;
  region.classList.add('view-missing');
  // The search box is shared with the other search tab and stays usable.
  for (const control of region.querySelectorAll('.pane:not(.pane-live) button, .pane:not(.pane-live) input:not(#search)')) {
    control.disabled = true;
  }
}

async function start() {
  setTimeout(showPage, FIRST_SCREEN_LIMIT_MS);
  // 1. Colour mode, desktop feel, error reporting, the shortcut registry.
  initTheme();
  initDesktopFeel();
  initErrorLog();
  quietly(initCloseGuard(), 'close guard');
  initShortcuts();
  fillLivePanes();
  const fontsLoaded = Promise.allSettled(FIRST_SCREEN_FONTS.map((font) => document.fonts.load(font)));
  // Asked now, while the modules load; used at step 9.
  const versionsAnswer = Promise.resolve().then(() => api.bibleVersions())
    .then((versions) => ({ versions }), (error) => ({ error }));

  const use = exportLookup(await loadModules(MODULES));

  // 2. The store.
  const loadDisplay = use('display', 'loadDisplay');
  const loadServiceTimer = use('service-timer', 'loadServiceTimer');
  const store = createStore({
    tab: 'events',
    lang: '',
    song: null,
    live: null,
    black: false,
    outputOpen: false,
    update: null,
    serviceTimer: loadServiceTimer ? loadServiceTimer() : null,
    display: loadDisplay ? loadDisplay() : readDisplay(getJson('display', {})),
    media: {},
    mediaList: [],
    mediaError: null,
    themes: {},
    themeList: [],
    settingsOpen: getFlag('settingsOpen', false),
    timerOpen: getFlag('timerOpen', false),
    showChords: getFlag('showChords', false),
    outputAspect: 16 / 9,
    autoLive: true,
  });

  const { outputState, outputStateFor } = createOutputState(store, {
    buildColumn: use('columns', 'buildColumn'),
    resolveBackground: use('background', 'resolveBackground'),
    resolveTheme: use('theme', 'resolveTheme'),
    enrichTheme: use('theme', 'enrichTheme'),
    timerWidget: use('service-timer', 'timerWidget'),
  });

  const setLive = (live) => store.set({ live: live ?? null });
  const clearOutput = () => store.set({ live: null });
  const toggleBlack = () => store.set({ black: !store.get().black });

  // The one search box moves between the Songs and Bible tabs; each keeps its text.
  const search = byId('search');
  const searchText = { songs: '', bible: '' };
  const switchTab = (tab) => {
    if (!TABS.includes(tab)) return;
    const leaving = store.get().tab;
    if (SEARCH_TABS[leaving] && search) searchText[leaving] = search.value;
    // What is typed in the tab being left is committed before it hides.
    const region = document.querySelector(`.region[data-tab="${leaving}"]`);
    if (region) commitFocusedField(region);
    store.set({ tab });
  };

  let announceTimer = null;
  const announce = (text) => {
    clearTimeout(announceTimer);
    for (const node of document.querySelectorAll('.add-status')) {
      node.textContent = text;
      node.hidden = false;
    }
    announceTimer = setTimeout(() => {
      for (const node of document.querySelectorAll('.add-status')) {
        node.textContent = '';
        node.hidden = true;
      }
    }, ANNOUNCE_MS);
  };

  // The context every view is made from; `versions` is filled in at step 9.
  const context = {
    store, setLive, clearOutput, toggleBlack, switchTab, announce, outputState, outputStateFor,
    versions: [], api, on, use,
  };
  const views = { songs: null, bible: null, media: null, events: null, themes: null, screens: null };
  const makeView = (tab, name, factory, extra = {}) => {
    views[tab] = createView(name, factory, { ...context, root: regionOf(tab), ...extra });
    if (!views[tab]) disableRegion(tab);
    return views[tab];
  };

  // 3. Songs tab, media library, themes, file drops.
  const openEventChooser = use('event-dialogs', 'openEventChooser');
  if (makeView('songs', 'songs view', use('songs-view', 'createSongsView'), {
    openEventChooser, openSongEditor: use('song-editor', 'openSongEditor'),
  })) {
    quietly(views.songs.runSearch?.(), 'first song search');
  }
  const loadMedia = use('media', 'loadMedia');
  if (loadMedia) quietly(loadMedia(store), 'media library');
  const loadThemes = use('theme', 'loadThemes');
  if (loadThemes) quietly(loadThemes(store), 'themes');
  use('media', 'initFileDrop')?.(store);

  // 4. Screen manager; the saved per-language text styles.
  makeView('screens', 'screens', use('screens', 'createScreens'));
  const setLanguageStyles = use('render', 'setLanguageStyles');
  setLanguageStyles?.(store.get().display?.langFonts ?? {});

  const pushOutput = () => {
    if (views.screens?.presenting?.()) views.screens.pushAll();
  };

  // 5. The shell's reaction to store changes.
  const autoLiveBtn = byId('btn-autolive');
  const blackBtn = byId('btn-black');
  const outputBtn = byId('btn-output');
  const settingsBtn = byId('btn-settings');
  const chordButtons = [byId('btn-chords'), byId('btn-chords-ev')].filter(Boolean);
  const pressed = (node, on) => node?.setAttribute('aria-pressed', on ? 'true' : 'false');
  let seenDisplay = store.get().display;
  let previews = null; // step 6
  const noteLive = use('media-player', 'noteLive');
  const renderLiveMonitor = () => previews?.render();
  // What goes to the screens is drawn there first; the previews follow once it is.
  const pushAndPreview = () => {
    pushOutput();
    if (views.screens?.afterPainted) views.screens.afterPainted(renderLiveMonitor);
    else renderLiveMonitor();
  };

  store.subscribe((state, changed) => {
    const has = (key) => changed.includes(key);
    if (has('autoLive')) pressed(autoLiveBtn, state.autoLive);
    if (has('outputAspect')) previews?.setAspect(state.outputAspect);
    if (has('tab')) {
      applyTab(state.tab);
      renderLiveMonitor();
    }
    if (has('media') || has('themeList') || has('serviceTimer')) pushAndPreview();
    if (has('display')) {
      const before = seenDisplay;
      seenDisplay = state.display;
      setLanguageStyles?.(state.display?.langFonts ?? {});
      pushAndPreview();
      if (JSON.stringify(before?.langFonts ?? {}) !== JSON.stringify(state.display?.langFonts ?? {})) {
        window.dispatchEvent(new Event('language-fonts'));
      }
      if (before?.maxLines !== state.display?.maxLines) views.events?.refreshSlides?.();
    }
    if (has('showChords')) for (const node of chordButtons) pressed(node, state.showChords);
    if (has('live')) noteLive?.(state.live);
    if (has('live') || has('black') || has('outputOpen')) pushAndPreview();
    if (has('black')) pressed(blackBtn, state.black);
    if (has('outputOpen')) pressed(outputBtn, state.outputOpen);
  });
  store.subscribe((state, changed) => {
    if (!changed.includes('update') || !settingsBtn) return;
    settingsBtn.classList.toggle('has-update', !!state.update);
    settingsBtn.title = state.update ? `Settings. Version ${state.update.version} is available.` : SETTINGS_TOOLTIP;
  });

  // 6. One preview per Live pane box, in page order.
  previews = createLivePreviews({
    store,
    outputState,
    createMonitor: use('monitor', 'createMonitor'),
    reportVideo: use('media-player', 'reportVideo'),
  });
  use('media-player', 'setVideoCommander')?.((command) => {
    views.screens?.sendVideo?.(command);
    previews.control(command);
  });

  // 7. Toolbar, update mark, shortcuts, Chords buttons, menu events.
  const showSettings = use('settings-dialog', 'showSettings');
  blackBtn?.addEventListener('click', toggleBlack);
  byId('btn-clear')?.addEventListener('click', clearOutput);
  if (views.screens) outputBtn?.addEventListener('click', () => views.screens.toggle());
  else if (outputBtn) outputBtn.disabled = true;
  if (showSettings) settingsBtn?.addEventListener('click', () => showSettings({ ...context }));
  else if (settingsBtn) settingsBtn.disabled = true;
  use('updates', 'startUpdates')?.(store);

  let ready = false; // tab changes wait for the views of step 9
  on('escape', () => shellEscape());
  on('search.focus', () => {
    if (!SEARCH_TABS[store.get().tab] || !search) return false;
    search.focus();
    search.select();
    return true;
  });
  // Stepping, hotkeys, editing and the like go to the view of the current tab.
  routeTabActions(on, () => views[store.get().tab]);
  TABS.forEach((tab) => on(`tab.${tab}`, () => {
    if (ready) switchTab(tab);
  }));
  on('output.black', () => toggleBlack());
  on('output.clear', (event) => {
    if (isTextTarget(event.target)) return false; // there it deletes a word
    clearOutput();
    return true;
  });
  on('output.dialog', () => {
    if (!views.screens) return false;
    views.screens.toggle();
    return true;
  });
  on('settings.open', () => {
    if (!showSettings) return false;
    showSettings({ ...context });
    return true;
  });

  for (const node of chordButtons) {
    node.addEventListener('click', () => {
      const show = !store.get().showChords;
      store.set({ showChords: show });
      setFlag('showChords', show);
    });
    pressed(node, store.get().showChords);
  }

  quietly(api.listen('menu:new-event', () => {
    if (modalOpen() || !ready) return;
    switchTab('events');
    views.events?.newEvent?.();
  }), 'menu events');
  quietly(api.listen('menu:new-song', () => {
    if (modalOpen() || !views.songs) return;
    store.set({ tab: 'songs' });
    views.songs.newSong?.();
  }), 'menu events');

  // 8. Service-timer strips, display-settings strips.
  const createServiceTimerSection = use('service-timer', 'createServiceTimerSection');
  if (createServiceTimerSection) {
    for (const slot of document.querySelectorAll('.timer-slot')) slot.append(createServiceTimerSection(store));
  }
  const resolveTheme = use('theme', 'resolveTheme');
  const holder = createEventsBackgroundHolder(() => (resolveTheme ? resolveTheme(null, store)?.color ?? null : null));
  const createDisplayPanel = use('display', 'createDisplayPanel');
  if (createDisplayPanel) {
    const openThemes = () => switchTab('themes');
    // The Events panel edits the selected run-sheet item through the holder.
    const itemOverrides = {
      backgroundLabel: 'Item background',
      background: holder.background,
      itemText: holder.itemText,
      theme: holder.theme,
      itemTransition: holder.itemTransition,
    };
    initDisplayStrips(store, (slot) => createView('display panel', createDisplayPanel, {
      ...context, root: slot, openThemes, ...(slot.closest('#events-panes') ? itemOverrides : {}),
    }));
  }

  // 9. The Bible versions, then the views that need them.
  const createBibleView = use('bible', 'createBibleView');
  const createEventsView = use('events', 'createEventsView');
  // Needed only when a view that shows Bible versions is there to show them.
  if (createBibleView || createEventsView) {
    const { versions, error } = await versionsAnswer;
    if (Array.isArray(versions)) context.versions = versions;
    // The window still works without the Bible; the failure is in the log.
    if (error) reportError(error, 'bible versions');
  }
  makeView('bible', 'bible view', createBibleShell, { openEventChooser });
  makeView('media', 'media view', use('media-view', 'createMediaView'));
  if (makeView('events', 'events view', createEventsView, {
    defaultTranslations: [pickVersion(context.versions)].filter(Boolean),
    editSong: (id, onChanged) => views.songs?.editSongById?.(id, onChanged),
  })) {
    holder.attach(views.events.backgroundTarget);
  }
  // The first screen is the Events tab with its lists loaded (or failed).
  const firstScreen = Promise.resolve(views.events?.ready);
  quietly(Promise.allSettled([firstScreen, fontsLoaded]).then(() => {
    showPage();
    return firstScreen;
  }).then(() => {
    if (views.events && store.get().tab === 'events' && !modalOpen()) views.events.focus();
  }), 'events');

  // Tab buttons; the search box's invalid mark goes as soon as the text changes.
  for (const tab of TABS) byId(`tab-${tab}`)?.addEventListener('click', () => switchTab(tab));
  search?.addEventListener('input', () => search.classList.remove('invalid'));
  ready = true;

  // 10. Auto-live, then draw the previews once.
  store.set({ autoLive: getFlag('autoLive', true) });
  pressed(autoLiveBtn, store.get().autoLive);
  autoLiveBtn?.addEventListener('click', () => {
    const onNow = !store.get().autoLive;
    store.set({ autoLive: onNow });
    setFlag('autoLive', onNow);
  });
  renderLiveMonitor();

  // -- tab changes and Escape --------------------------------------------------

  function applyTab(tab) {
    for (const name of TABS) {
      byId(`tab-${name}`)?.setAttribute('aria-selected', name === tab ? 'true' : 'false');
      const region = regionOf(name);
      if (region) region.hidden = name !== tab;
    }
    const place = SEARCH_TABS[tab];
    if (place && search) {
      byId(place.slot)?.append(search);
      search.placeholder = place.placeholder;
      search.setAttribute('aria-label', place.label);
      search.classList.remove('invalid');
      search.value = searchText[tab];
      search.disabled = !views[tab]; // no view to search in yet
    }
    if (tab === 'themes') openThemes();
    else activateView(views[tab]);
  }

  // The theme editor is the largest module: loaded on the first visit only.
  let themeLoad = null;
  function openThemes() {
    themeLoad ??= importOptional('theme-view').then((module) => {
      const factory = module ? exportLookup({ 'theme-view': module })('theme-view', 'createThemeView') : null;
      views.themes = createView('theme editor', factory, { ...context, root: regionOf('themes') });
      return views.themes;
    });
    themeLoad.then((view) => {
      if (!view) disableRegion('themes');
      else if (store.get().tab === 'themes') view.activate();
    }, (error) => {
      disableRegion('themes');
      reportError(error, 'theme editor');
    });
  }

  function listHasFocus(view) {
    const list = view?.el;
    return !!list && list.contains(document.activeElement);
  }

  function shellEscape() {
    const tab = store.get().tab;
    if (tab === 'screens') return false;
    // Songs and Bible: empty the search box first, then go home to the list.
    if (SEARCH_TABS[tab] && search && search.value !== '') {
      search.value = '';
      search.classList.remove('invalid');
      if (tab === 'songs') quietly(views.songs?.runSearch?.(), 'song search');
      return true;
    }
    const view = views[tab];
    if (!view || listHasFocus(view)) return false;
    view.focus();
    return true;
  }
}

start().catch((error) => {
  showPage();
  reportError(error, 'start-up');
});
