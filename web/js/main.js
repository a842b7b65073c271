// The control window's composition root: the one store, the six tabs, the
// toolbar, the Live pane with its previews, and the live content that goes to
// the output windows.
//
// How a view plugs in. The modules of the other subsystems are loaded by file
// name (MODULES below) and created at start-up in the order the window needs
// them; a module that is not there yet leaves its region empty with its
// controls disabled. Every factory receives the shell's context
//   { store, setLive, clearOutput, toggleBlack, switchTab, announce,
//     outputState, outputStateFor }
// merged with the arguments of its own interface:
//   songs-view   createSongsView({ ...shell, openEventChooser, openSongEditor })
//                -> { focus, songList, runSearch, newSong, editSongById, attach }
//   bible        createBibleView({ ...shell, versions, initial })
//   media-view   createMediaView({ ...shell })
//   events       createEventsView({ ...shell, versions, defaultTranslations, editSong })
//   screens      createScreens(store, outputStateFor)
//   theme-view   createThemeView({ ...shell }), on the first visit of the Themes tab
// The shell calls activate() when a view's tab is shown, and focus() and `el`
// (the view's main list) for Escape. Views register their own shortcuts with
// js/shortcuts `on(action, fn)` and answer false when a key is not theirs; the
// shell routes only what the tabs share (stepping and editing on Events and
// Bible, Escape, the toolbar keys).
import * as api from './api.js';
import { initDesktopFeel, initTheme } from './desktop.js';
import { createStore } from './store.js';
import { getFlag, setFlag, getJson } from './prefs.js';
import { initShortcuts, on, isTextTarget } from './shortcuts.js';
import { initErrorLog, reportError } from './error-log.js';
import { DEFAULT_DISPLAY } from './output-state.js';
import { el } from './components/form.js';
import { importOptional, loadModules } from './shell/modules.js';
import { createOutputState, liveStatusText } from './shell/output.js';
import { initPaneSplitters } from './shell/panes.js';
import { createEventsBackgroundHolder, initDisplayStrips } from './shell/strips.js';

// The modules of the other subsystems, by file name under js/.
const MODULES = [
  'display', 'service-timer', 'columns', 'background', 'theme', 'media', 'render', 'monitor',
  'screens', 'media-player', 'updates', 'settings-dialog',
  'songs-view', 'song-editor', 'bible-library', 'bible', 'bible-search',
  'events', 'event-dialogs', 'media-view',
];

const TABS = ['events', 'songs', 'bible', 'media', 'themes', 'screens'];
const SEARCH_TABS = {
  songs: { slot: 'search-slot-songs', placeholder: 'Search title or lyrics', label: 'Search songs' },
  bible: { slot: 'search-slot-bible', placeholder: 'Go to a verse (John 3:16) or search words', label: 'Go to Bible reference' },
};
const SETTINGS_TOOLTIP = 'Settings (Cmd/Ctrl+,)';
const ANNOUNCE_MS = 4000;

const byId = (id) => document.getElementById(id);
const regionOf = (tab) => document.querySelector(`.region[data-tab="${tab}"]`);
const modalOpen = () => !!document.querySelector('.modal-backdrop');

// Failures of loads started without a handler go to the log only.
const quietly = (promise, source) => Promise.resolve(promise).catch((error) => reportError(error, source));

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
  // 1. Colour mode, desktop feel, error reporting, the shortcut registry.
  initTheme();
  initDesktopFeel();
  initErrorLog();
  initShortcuts();

  const mods = await loadModules(MODULES);
  const fn = (module, name) => mods[module]?.[name] ?? null;

  // 2. The store.
  const loadDisplay = fn('display', 'loadDisplay');
  const loadServiceTimer = fn('service-timer', 'loadServiceTimer');
  const store = createStore({
    tab: 'events',
    lang: '',
    song: null,
    live: null,
    black: false,
    outputOpen: false,
    update: null,
    serviceTimer: loadServiceTimer ? loadServiceTimer() : null,
    display: loadDisplay ? loadDisplay() : { ...DEFAULT_DISPLAY, ...getJson('display', {}) },
    media: {},
    mediaList: [],
    themes: {},
    themeList: [],
    settingsOpen: getFlag('settingsOpen', false),
    timerOpen: getFlag('timerOpen', false),
    showChords: getFlag('showChords', false),
    outputAspect: 16 / 9,
    autoLive: true,
  });

  const { outputState, outputStateFor } = createOutputState(store, {
    buildColumn: fn('columns', 'buildColumn'),
    resolveBackground: fn('background', 'resolveBackground'),
    resolveTheme: fn('theme', 'resolveTheme'),
    enrichTheme: fn('theme', 'enrichTheme'),
    timerWidget: fn('service-timer', 'timerWidget'),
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

  // Views, filled in as they are created.
  const views = { songs: null, bible: null, media: null, events: null, themes: null, screens: null };
  const shell = { store, setLive, clearOutput, toggleBlack, switchTab, announce, outputState, outputStateFor };

  // 3. Songs tab, media library, themes, file drops.
  const openEventChooser = fn('events', 'openEventChooser') ?? fn('event-dialogs', 'openEventChooser');
  const openSongEditor = fn('song-editor', 'openSongEditor');
  const createSongsView = fn('songs-view', 'createSongsView');
  if (createSongsView) {
    try {
      views.songs = createSongsView({ ...shell, openEventChooser, openSongEditor });
      quietly(views.songs.runSearch?.(), 'first song search');
    } catch (error) {
      reportError(error, 'songs view');
    }
  }
  if (!views.songs) disableRegion('songs');
  const loadMedia = fn('media', 'loadMedia');
  if (loadMedia) quietly(loadMedia(store), 'media library');
  const loadThemes = fn('theme', 'loadThemes');
  if (loadThemes) quietly(loadThemes(store), 'themes');
  fn('media', 'initFileDrop')?.(store);

  // 4. Screen manager; the saved per-language text styles.
  const createScreens = fn('screens', 'createScreens');
  if (createScreens) {
    try {
      views.screens = createScreens(store, outputStateFor);
    } catch (error) {
      reportError(error, 'screens');
    }
  }
  if (!views.screens) disableRegion('screens');
  const setLanguageStyles = fn('render', 'setLanguageStyles');
  setLanguageStyles?.(store.get().display?.langFonts ?? {});

  const pushOutput = () => {
    if (views.screens?.presenting?.()) views.screens.pushAll();
  };

  // Previews and status lines.
  const monitors = [];
  const statusLines = [...document.querySelectorAll('.live-status')];
  const renderLiveMonitor = () => {
    const state = store.get();
    if (monitors.some((m) => m.visible())) {
      const out = outputState();
      for (const monitor of monitors) if (monitor.visible()) monitor.render(out);
    }
    const text = liveStatusText(state);
    for (const line of statusLines) {
      line.replaceChildren();
      line.hidden = text == null;
      if (text == null) continue;
      line.append(el('span', state.black ? 'live-dot black' : 'live-dot'), el('span', 'live-text', text));
    }
  };

  // 5. The shell's reaction to store changes.
  const autoLiveBtn = byId('btn-autolive');
  const blackBtn = byId('btn-black');
  const outputBtn = byId('btn-output');
  const settingsBtn = byId('btn-settings');
  const chordButtons = [byId('btn-chords'), byId('btn-chords-ev')].filter(Boolean);
  const pressed = (node, on) => node?.setAttribute('aria-pressed', on ? 'true' : 'false');
  let seenDisplay = store.get().display;

  store.subscribe((state, changed) => {
    const has = (key) => changed.includes(key);
    if (has('autoLive')) pressed(autoLiveBtn, state.autoLive);
    if (has('outputAspect')) for (const monitor of monitors) monitor.setAspect(state.outputAspect);
    if (has('tab')) {
      applyTab(state.tab);
      renderLiveMonitor();
    }
    if (has('media') || has('themeList') || has('serviceTimer')) {
      pushOutput();
      renderLiveMonitor();
    }
    if (has('display')) {
      const before = seenDisplay;
      seenDisplay = state.display;
      setLanguageStyles?.(state.display?.langFonts ?? {});
      pushOutput();
      renderLiveMonitor();
      if (JSON.stringify(before?.langFonts ?? {}) !== JSON.stringify(state.display?.langFonts ?? {})) {
        window.dispatchEvent(new Event('language-fonts'));
      }
      if (before?.maxLines !== state.display?.maxLines) views.events?.refreshSlides?.();
    }
    if (has('showChords')) for (const node of chordButtons) pressed(node, state.showChords);
    if (has('live') || has('black') || has('outputOpen')) {
      pushOutput();
      renderLiveMonitor();
    }
    if (has('black')) pressed(blackBtn, state.black);
    if (has('outputOpen')) pressed(outputBtn, state.outputOpen);
  });
  store.subscribe((state, changed) => {
    if (!changed.includes('update') || !settingsBtn) return;
    settingsBtn.classList.toggle('has-update', !!state.update);
    settingsBtn.title = state.update ? `Settings. Version ${state.update.version} is available.` : SETTINGS_TOOLTIP;
  });

  // 6. One preview per Live pane box, in page order.
  const createMonitor = fn('monitor', 'createMonitor');
  const reportVideo = fn('media-player', 'reportVideo');
  if (createMonitor) {
    document.querySelectorAll('.live-monitor').forEach((box, index) => {
      try {
        let monitor = null;
        monitor = createMonitor(box, {
          playsVideoItems: () => !!monitor && !store.get().outputOpen && monitor.visible(),
          onVideo: (state) => reportVideo?.(`preview-${index}`, state),
        });
        monitors.push(monitor);
      } catch (error) {
        reportError(error, 'live preview');
      }
    });
  }
  fn('media-player', 'setVideoCommander')?.((command) => {
    views.screens?.sendVideo?.(command);
    for (const monitor of monitors) monitor.control(command);
  });

  // 7. Toolbar, update mark, shortcuts, Chords buttons, menu events.
  let versions = [];
  const showSettings = fn('settings-dialog', 'showSettings');
  blackBtn?.addEventListener('click', toggleBlack);
  byId('btn-clear')?.addEventListener('click', clearOutput);
  if (views.screens) outputBtn?.addEventListener('click', () => views.screens.toggle());
  else if (outputBtn) outputBtn.disabled = true;
  if (showSettings) settingsBtn?.addEventListener('click', () => showSettings({ store, versions }));
  else if (settingsBtn) settingsBtn.disabled = true;
  fn('updates', 'startUpdates')?.(store);

  let ready = false; // tab changes wait for the views of step 9
  on('escape', () => shellEscape());
  on('search.focus', () => {
    if (!SEARCH_TABS[store.get().tab] || !search) return false;
    search.focus();
    search.select();
    return true;
  });
  const stepper = (delta) => () => {
    const tab = store.get().tab;
    if (tab === 'events' && views.events) return views.events.step(delta) !== false;
    if (tab === 'bible' && views.bible) return views.bible.step(delta) !== false;
    return false; // Songs steps itself; Media, Themes and Screens leave the key alone
  };
  on('slide.next', stepper(1));
  on('slide.prev', stepper(-1));
  TABS.forEach((tab) => on(`tab.${tab}`, () => {
    if (ready) switchTab(tab);
  }));
  on('timer.toggle', () => store.get().tab === 'events' && !!views.events && views.events.toggleTimer() !== false);
  on('item.up', () => store.get().tab === 'events' && !!views.events && views.events.moveSelected(-1) !== false);
  on('item.down', () => store.get().tab === 'events' && !!views.events && views.events.moveSelected(1) !== false);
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
    showSettings({ store, versions });
    return true;
  });
  on('event.add', () => (store.get().tab === 'bible' ? addVerseToEvent() : false));
  on('song.edit', () => store.get().tab === 'events' && !!views.events && views.events.edit() !== false);
  on('slide.jump', (event) => (store.get().tab === 'events' && views.events
    ? views.events.jump(event.key.toLowerCase()) !== false
    : false));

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

  // 8. Pane sizes, service-timer strips, display-settings strips.
  initPaneSplitters();
  const createServiceTimerSection = fn('service-timer', 'createServiceTimerSection');
  if (createServiceTimerSection) {
    for (const slot of document.querySelectorAll('.timer-slot')) slot.append(createServiceTimerSection(store));
  }
  const resolveTheme = fn('theme', 'resolveTheme');
  const holder = createEventsBackgroundHolder(() => (resolveTheme ? resolveTheme(null, store)?.color ?? null : null));
  const createDisplayPanel = fn('display', 'createDisplayPanel');
  if (createDisplayPanel) {
    initDisplayStrips(store, (slot) => {
      const openThemes = () => switchTab('themes');
      const inEvents = !!slot.closest('#events-panes');
      return createDisplayPanel(store, inEvents
        ? {
          backgroundLabel: 'Item background',
          background: holder.background,
          itemText: holder.itemText,
          theme: holder.theme,
          itemTransition: holder.itemTransition,
          openThemes,
        }
        : { openThemes });
    });
  }

  // 9. The Bible versions, then the views that need them.
  const createBibleView = fn('bible', 'createBibleView');
  const createEventsView = fn('events', 'createEventsView');
  // Asked only when a view that shows Bible versions is there to show them.
  if (createBibleView || createEventsView || showSettings) {
    try {
      versions = await api.bibleVersions();
      if (!Array.isArray(versions)) versions = [];
    } catch (error) {
      // The window still works without the Bible; the failure is in the log.
      reportError(error, 'bible versions');
      versions = [];
    }
  }
  shell.versions = versions;
  const pickVersion = () => (versions.find((v) => v.lang === 'ml') ?? versions[0])?.id ?? null;

  const bibleRegion = regionOf('bible');
  const createNoBibleNotice = fn('bible-library', 'createNoBibleNotice');
  const createBibleSearch = fn('bible-search', 'createBibleSearch');
  const createVersionSelect = fn('bible-library', 'createVersionSelect');
  let notice = null;
  let versionSelect = null;
  let bibleSearch = null;
  if (createBibleView) {
    try {
      notice = createNoBibleNotice?.(versions) ?? null;
      if (notice) bibleRegion.append(notice);
      const first = pickVersion();
      views.bible = createBibleView({ ...shell, versions, initial: first });
      if (createVersionSelect) {
        versionSelect = createVersionSelect({
          versions,
          live: true,
          onChange: (list) => views.bible.setTranslations(list),
        });
        versionSelect.setValue(first ? [first] : []);
        byId('versions-select')?.append(versionSelect.el);
      }
      if (createBibleSearch && search) {
        bibleSearch = createBibleSearch({
          input: search,
          getTranslation: () => views.bible.current()?.translations?.[0] ?? null,
          onPick: (hit) => views.bible.openVerse(hit.book, hit.chapter, hit.verse),
        });
      }
    } catch (error) {
      reportError(error, 'bible view');
      views.bible = null;
    }
  }
  if (!views.bible) disableRegion('bible');
  const showNotice = () => {
    const none = versions.length === 0;
    bibleRegion?.classList.toggle('no-bible', none && !!views.bible);
    if (notice) notice.hidden = !none;
  };
  showNotice();
  window.addEventListener('bible-versions', () => {
    showNotice();
    if (!views.bible) return;
    const chosen = (versionSelect?.value ?? views.bible.current()?.translations ?? [])
      .filter((id) => versions.some((v) => v.id === id));
    const next = chosen.length ? chosen : [pickVersion()].filter(Boolean);
    versionSelect?.setValue(next);
    views.bible.setTranslations(next);
  });

  async function addVerseToEvent() {
    const view = views.bible;
    const current = view?.current();
    if (!current?.book || !openEventChooser) return false;
    const verseLabel = current.verse != null ? `${current.bookName} ${current.chapter}:${current.verse}` : null;
    const chapterLabel = `${current.bookName} ${current.chapter} (whole chapter)`;
    const createSelect = (await import('./components/select.js')).createSelect;
    openEventChooser({
      store,
      title: 'Add Bible passage to event',
      extra: (body) => {
        const choice = createSelect({ label: 'Passage' });
        const options = [];
        if (verseLabel) options.push({ value: 'verse', label: verseLabel });
        options.push({ value: 'chapter', label: chapterLabel });
        choice.setOptions(options);
        choice.setValue(options[0].value);
        const row = el('div', 'field');
        row.append(el('span', 'field-label', 'Passage'), choice.el);
        body.append(row);
        return () => choice.value;
      },
      onChoose: async (eventId, eventName, which) => {
        const verse = which === 'verse' ? current.verse : null;
        await api.addEventItem(eventId, {
          kind: 'bible',
          translations: current.translations,
          book: current.book,
          chapter: current.chapter,
          verse_start: verse,
          verse_end: verse,
        });
        announce(`Added to ${eventName}`);
      },
    });
    return true;
  }
  byId('btn-add-verse-event')?.addEventListener('click', () => addVerseToEvent());

  const createMediaView = fn('media-view', 'createMediaView');
  if (createMediaView) {
    try {
      views.media = createMediaView({ ...shell, store });
    } catch (error) {
      reportError(error, 'media view');
    }
  }
  if (!views.media) disableRegion('media');

  if (createEventsView) {
    try {
      views.events = createEventsView({
        ...shell,
        versions,
        defaultTranslations: [pickVersion()].filter(Boolean),
        editSong: (id, onChanged) => views.songs?.editSongById?.(id, onChanged),
      });
      holder.attach(views.events.backgroundTarget);
      views.songs?.attach?.({ eventsView: views.events, openEventChooser, openSongEditor });
      quietly(Promise.resolve(views.events.ready).then(() => {
        if (store.get().tab === 'events' && !modalOpen()) views.events.focus();
      }), 'events');
    } catch (error) {
      reportError(error, 'events view');
      views.events = null;
    }
  }
  if (!views.events) disableRegion('events');

  // Tab buttons.
  for (const tab of TABS) byId(`tab-${tab}`)?.addEventListener('click', () => switchTab(tab));

  // Search box: Enter on the Bible tab tries a reference, then words.
  if (search) {
    search.addEventListener('input', () => search.classList.remove('invalid'));
    search.addEventListener('keydown', async (event) => {
      if (store.get().tab !== 'bible' || !views.bible || event.isComposing) return;
      if (event.key === 'ArrowDown') {
        event.preventDefault();
        views.bible.focus();
      } else if (event.key === 'Enter') {
        event.preventDefault();
        const text = search.value;
        let found = false;
        try {
          found = await views.bible.goTo(text);
          if (!found && bibleSearch) found = await bibleSearch.run(text);
        } catch (error) {
          reportError(error, 'bible search');
        }
        if (!found && text.trim() !== '') search.classList.add('invalid');
      }
    });
  }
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
    bibleSearch?.close?.();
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
    if (tab === 'songs') views.songs?.focus();
    else if (tab === 'bible') views.bible?.activate();
    else if (tab === 'media') views.media?.activate();
    else if (tab === 'themes') openThemes();
    else if (tab === 'screens') views.screens?.activate();
    else if (tab === 'events') views.events?.activate();
  }

  // The theme editor is the largest module: loaded on the first visit only.
  let themeLoad = null;
  function openThemes() {
    themeLoad ??= importOptional('theme-view').then((module) => {
      if (!module) return null;
      views.themes = module.createThemeView({ ...shell, store });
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
    if (tab === 'events' || tab === 'media' || tab === 'themes') {
      const view = views[tab];
      if (!view || listHasFocus(view)) return false;
      view.focus();
      return true;
    }
    // Songs and Bible: empty the search box first, then go home to the list.
    if (search && search.value !== '') {
      search.value = '';
      search.classList.remove('invalid');
      if (tab === 'songs') quietly(views.songs?.runSearch?.(), 'song search');
      return true;
    }
    const view = views[tab];
    const home = tab === 'songs' ? view?.songList : view;
    if (!view || listHasFocus(home)) return false;
    view.focus();
    return true;
  }
}

start().catch((error) => reportError(error, 'start-up'));
