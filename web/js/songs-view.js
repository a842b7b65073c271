// The Songs tab: find a song, look through its slides and put them live one by one.
// Searches and song loads can overlap; each takes a sequence number and only the
// newest answer is used.

import { addEventItem, deleteSong, getSong, searchSongs, songLanguages } from './api.js';
import { el, errorLine, languageName } from './components/form.js';
import { createListbox } from './components/listbox.js';
import { openModal } from './components/modal.js';
import { createSelect } from './components/select.js';
import { createTransposeControl } from './components/transpose-control.js';
import { reportError } from './error-log.js';
import { fromSongSlide, renderSlideRow, slidesHaveChords } from './slide-view.js';
import { songOptions } from './transpose.js';

const SONG_ROW_HEIGHT = 30;
const LIVE_MARK = 'is-live';

const byId = (id) => document.getElementById(id);
const errorText = (error) => (error instanceof Error ? error.message : String(error ?? 'Unknown error'));

// Failures of requests that have no place of their own to show them go to the log.
function reportFailure(what, error) {
  reportError(`${what}: ${errorText(error)}`, 'songs');
}

function titleNode(song) {
  const node = el('span', 'song-title', song.title);
  if (song.lang) node.lang = song.lang;
  return node;
}

/**
 * Builds the Songs tab in the page's existing structure and wires it to the store.
 * Without `openEventChooser` or `openSongEditor` (their modules are not there)
 * "Add to event" and "Edit" are not offered.
 */
export function createSongsView(context) {
  const { store, setLive, announce = () => {}, openEventChooser = null, openSongEditor = null } = context;
  let searchSeq = 0;
  let loadSeq = 0;
  // The song a load was started for, until its answer (or failure) arrives: slides of
  // any other song must not go live in the meantime.
  let pendingId = null;
  let markedIndex = -1;
  let lastDisplay = store.get().display;
  const chooser = openEventChooser;
  // The editor is a dialog of this view: it gets the same context and its own options.
  const editor = openSongEditor ? (options) => openSongEditor({ ...context, ...options }) : null;

  const searchBox = byId('search');
  const countEl = byId('songs-count');
  const titleEl = byId('slides-title');
  const chordsBtn = byId('btn-chords');
  const editBtn = byId('btn-song-edit');
  const addBtn = byId('btn-add-song-event');

  // Song list.
  const songList = createListbox({
    label: 'Songs',
    rowHeight: SONG_ROW_HEIGHT,
    getLabel: (hit) => hit.title,
    renderRow: (row, hit) => {
      const inner = el('span', 'song-row');
      inner.append(titleNode(hit));
      row.append(inner);
    },
    onSelect: (hit) => { loadSong(hit.id); },
    onActivate: () => slideList.focus(),
  });
  byId('songs-body')?.append(songList.el);

  // Slide list.
  const slideList = createListbox({
    label: 'Slides',
    pageKeys: false,
    renderRow: (row, slide, index) => {
      const { display, showChords } = store.get();
      renderSlideRow(row, slide, index, display, showChords);
    },
    onPick: (_, index) => { if (store.get().autoLive) goLive(index); },
    onActivate: (_, index) => goLive(index),
  });
  byId('slides-body')?.append(slideList.el);

  const transpose = createTransposeControl({ onChange: (id) => reloadSong(id) });
  byId('transpose-slot-songs')?.append(transpose.el);

  // Language filter.
  const langSelect = createSelect({
    label: 'Song language',
    onChange: (value) => store.set({ lang: value ?? '' }),
  });
  langSelect.el.id = 'lang-select';
  const langOptions = (langs) => [
    { value: '', label: 'All languages' },
    ...langs.map((code) => ({ value: code, label: languageName(code), lang: code })),
  ];
  langSelect.setOptions(langOptions([]));
  langSelect.setValue(store.get().lang ?? '');
  const placeholder = byId('lang-select');
  if (placeholder) placeholder.replaceWith(langSelect.el);
  else byId('search-slot-songs')?.prepend(langSelect.el);
  songLanguages().then((langs) => {
    langSelect.setOptions(langOptions(Array.isArray(langs) ? langs : []));
    langSelect.setValue(store.get().lang ?? '');
  }, (error) => reportFailure('Song languages', error));

  const onSongsTab = () => store.get().tab === 'songs';
  const currentSong = () => store.get().song;
  const songIsLive = (song = currentSong()) => {
    const live = store.get().live;
    return !!song && live?.kind === 'song' && live.key === song.id;
  };
  const ready = () => {
    const song = currentSong();
    return song && (pendingId === null || pendingId === song.id) ? song : null;
  };

  function showActions() {
    const song = currentSong();
    if (editBtn) {
      editBtn.hidden = !editor;
      editBtn.disabled = !song;
    }
    if (addBtn) {
      addBtn.hidden = !chooser;
      addBtn.disabled = !song;
    }
  }

  // Searching. Every text goes out at once: the library stops a search that a
  // newer one has overtaken, so typing never waits behind the answer to an old
  // text, and only the newest answer is shown.
  async function runSearch() {
    const seq = ++searchSeq;
    const { lang } = store.get();
    try {
      const hits = await searchSongs(searchBox?.value ?? '', lang ? lang : null);
      if (seq !== searchSeq) return;
      const list = Array.isArray(hits) ? hits : [];
      songList.setItems(list);
      if (countEl) countEl.textContent = String(list.length);
    } catch (error) {
      if (seq === searchSeq) reportFailure('Song search', error);
    }
  }

  // Loading and showing a song.
  function refreshLiveMarks() {
    const live = store.get().live;
    const index = songIsLive() ? live.index : -1;
    if (markedIndex !== index && markedIndex >= 0) slideList.markRow(markedIndex, LIVE_MARK, false);
    if (index >= 0) slideList.markRow(index, LIVE_MARK, true);
    markedIndex = index;
  }

  function showSlides(song, { keepSelection = false } = {}) {
    const slides = song ? song.slides.map((slide) => fromSongSlide(slide, song.lang)) : [];
    markedIndex = -1;
    slideList.setItems(slides, { keepSelection });
    const chords = song ? slidesHaveChords(song.slides) : false;
    if (chordsBtn) chordsBtn.hidden = !chords;
    transpose.show(song, chords);
  }

  function showSong(song) {
    store.set({ song });
    titleEl?.replaceChildren(titleNode(song));
    showSlides(song);
    slideList.select(0, { notify: false });
    refreshLiveMarks();
  }

  // No song: the pane goes back to its empty state, with the reason when there is one.
  function clearSong(message = null) {
    store.set({ song: null });
    titleEl?.replaceChildren('Slides');
    showSlides(null);
    if (message) {
      const empty = slideList.el.querySelector('.listbox-empty');
      if (empty) {
        empty.classList.add('slides-error');
        empty.setAttribute('role', 'alert');
        empty.textContent = message;
      }
    }
  }

  async function loadSong(id) {
    const seq = ++loadSeq;
    pendingId = id;
    try {
      const song = await getSong(id, songOptions(store, id));
      if (seq !== loadSeq) return;
      pendingId = null;
      showSong(song);
    } catch (error) {
      if (seq !== loadSeq) return;
      pendingId = null;
      // The slides of the song shown before must not stay under the new row.
      clearSong(`Could not load the song: ${errorText(error)}`);
    }
  }

  // The loaded song again, after its key change or the line limit changed.
  function reloadSong(id = currentSong()?.id) {
    return id == null ? Promise.resolve() : loadSong(id);
  }

  function redrawSlides() {
    if (!currentSong()) return;
    markedIndex = -1;
    slideList.setItems(slideList.items, { keepSelection: true });
    refreshLiveMarks();
  }

  // Making slides live.
  function goLive(index) {
    const song = ready();
    if (!song || !Number.isInteger(index) || index < 0 || index >= song.slides.length) return;
    slideList.select(index, { notify: false });
    const slide = song.slides[index];
    const following = song.slides[index + 1];
    setLive({
      kind: 'song',
      key: song.id,
      index,
      columns: [{ text: slide.text, lang: song.lang, ref: '', translit: slide.translit ?? null }],
      title: song.title,
      eventName: '',
      next: following ? { lines: following.text.split('\n').map((text) => ({ text, lang: song.lang })) } : null,
    });
  }

  function step(delta) {
    const song = ready();
    if (!song || song.slides.length === 0) return false;
    const from = songIsLive(song)
      ? store.get().live.index + delta
      : Math.max(0, slideList.selectedIndex);
    goLive(Math.max(0, Math.min(song.slides.length - 1, from)));
    return true;
  }

  function jumpToStanza(event) {
    const key = String(event?.key ?? '').toLowerCase();
    const song = ready();
    if (!song) return false;
    const matches = [];
    song.slides.forEach((slide, i) => { if (slide.key === key) matches.push(i); });
    if (matches.length === 0) return false;
    const position = songIsLive(song) ? store.get().live.index : slideList.selectedIndex;
    goLive(matches.find((i) => i > position) ?? matches[0]);
    return true;
  }

  // Editing, deleting, adding to an event.
  async function revealSong(id, liveIndexBefore) {
    await runSearch();
    let at = songList.items.findIndex((hit) => hit.id === id);
    if (at < 0) {
      if (searchBox) {
        searchBox.value = '';
        searchBox.classList.remove('invalid');
      }
      langSelect.setValue('');
      store.set({ lang: '' }); // its reaction searches too; the newer search below wins
      await runSearch();
      at = songList.items.findIndex((hit) => hit.id === id);
    }
    if (at >= 0) songList.select(at, { notify: false });
    await loadSong(id);
    const song = currentSong();
    if (liveIndexBefore !== null && song?.id === id && song.slides.length > 0) {
      goLive(Math.min(liveIndexBefore, song.slides.length - 1));
    }
  }

  const liveIndexOf = (id) => {
    const live = store.get().live;
    return live?.kind === 'song' && live.key === id ? live.index : null;
  };

  function newSong() {
    if (!editor) return;
    editor({
      song: null,
      defaultLang: store.get().lang ?? '',
      onSaved: (id) => revealSong(id, liveIndexOf(id)),
    });
  }

  async function openStored(id, { onSaved, onDeleted }) {
    if (!editor) return;
    let stored;
    try {
      stored = await getSong(id);
    } catch (error) {
      announce(`Could not open the song: ${errorText(error)}`);
      return;
    }
    editor({
      song: stored,
      onSaved,
      onDelete: (song, closeEditor) => confirmDeleteSong(song, () => { closeEditor(); onDeleted?.(); }),
    });
  }

  function editSong() {
    const song = currentSong();
    if (!song) return;
    openStored(song.id, { onSaved: (id) => revealSong(id, liveIndexOf(id)) });
  }

  function editSongById(id, onChanged) {
    openStored(id, {
      onSaved: async () => {
        if (currentSong()?.id === id) await reloadSong(id);
        await runSearch();
        onChanged?.();
      },
      onDeleted: () => onChanged?.(),
    });
  }

  function confirmDeleteSong(song, onDeleted) {
    if (!song) return;
    let error = null;
    let busy = false;
    openModal({
      title: 'Delete song',
      build: (body) => {
        const text = el('p', 'confirm-text');
        const name = el('strong', null, song.title);
        if (song.lang) name.lang = song.lang;
        text.append('Delete ', name, '? This cannot be undone.');
        error = errorLine();
        body.append(text, error);
      },
      actions: [
        { label: 'Cancel', onClick: (close) => close() },
        {
          label: 'Delete',
          danger: true,
          onClick: async (close) => {
            if (busy) return;
            busy = true;
            try {
              await deleteSong(song.id);
            } catch (e) {
              // The dialog stays open and says why, the song stays in place.
              error.textContent = errorText(e);
              busy = false;
              return;
            }
            close();
            if (liveIndexOf(song.id) !== null) store.set({ live: null });
            if (currentSong()?.id === song.id) clearSong();
            runSearch();
            onDeleted?.();
          },
        },
      ],
    });
  }

  function addSongToEvent() {
    const song = currentSong();
    if (!song || !chooser) return false;
    chooser({
      store,
      title: 'Add song to event',
      onChoose: async (eventId, eventName) => {
        await addEventItem(eventId, { kind: 'song', song_id: song.id });
        announce(`Added to ${eventName}`);
      },
    });
    return true;
  }

  // Wiring.
  editBtn?.addEventListener('click', () => editSong());
  addBtn?.addEventListener('click', () => addSongToEvent());

  searchBox?.addEventListener('input', () => {
    if (!onSongsTab()) return;
    searchBox.classList.remove('invalid');
    runSearch();
  });
  searchBox?.addEventListener('keydown', (event) => {
    if (!onSongsTab() || event.isComposing) return;
    if (event.key !== 'ArrowDown' && event.key !== 'Enter') return;
    event.preventDefault();
    songList.focus();
  });

  store.subscribe((state, changed) => {
    if (changed.includes('song')) showActions();
    if (changed.includes('lang')) {
      langSelect.setValue(state.lang ?? '');
      runSearch();
    }
    if (changed.includes('display')) {
      const before = lastDisplay;
      lastDisplay = state.display;
      if (before?.maxLines !== state.display?.maxLines) reloadSong();
      else if (before?.translit !== state.display?.translit
        || JSON.stringify(before?.langFonts) !== JSON.stringify(state.display?.langFonts)) redrawSlides();
    }
    if (changed.includes('showChords')) redrawSlides();
    if (changed.includes('live')) refreshLiveMarks();
  });

  showActions();
  if (chordsBtn) chordsBtn.hidden = true;

  return {
    el: songList.el,
    focus: () => songList.focus(),
    activate: () => songList.focus(),
    // The shell hands these over only while the Songs tab is shown.
    actions: {
      'slide.next': () => step(1),
      'slide.prev': () => step(-1),
      'slide.jump': (event) => jumpToStanza(event),
      'song.edit': () => {
        if (!currentSong() || !editor) return false;
        editSong();
        return true;
      },
      'event.add': () => addSongToEvent(),
    },
    runSearch,
    loadSong,
    reloadSong,
    redrawSlides,
    refreshLiveMarks,
    goLive,
    step,
    jumpToStanza,
    newSong,
    editSong,
    editSongById,
    confirmDeleteSong,
    addSongToEvent,
  };
}
