// The Songs tab: find a song, look through its slides and put them live one by one.
// Searches and song loads can overlap; each takes a sequence number and only the
// newest answer is used.

import { addEventItem, deleteSong, getSong, searchSongs, songLanguages } from './api.js';
import { el, errorLine, languageName } from './components/form.js';
import { createListbox } from './components/listbox.js';
import { afterPressEnds } from './components/press-end.js';
import { openModal } from './components/modal.js';
import { createSelect } from './components/select.js';
import { createTransposeControl } from './components/transpose-control.js';
import { reportError } from './error-log.js';
import { nextFrame } from './next-frame.js';
import { fromSongSlide, renderSlideRow, resplitIndex, slidesHaveChords } from './slide-view.js';
import { songOptions } from './transpose.js';

const SONG_ROW_HEIGHT = 30;
// Hits asked for first on a key press: more than a tall list shows.
const FIRST_HITS = 100;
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
  // Enter on the slide list while that load is out: kept for the loaded song's first slide.
  let liveOnLoad = false;
  // The song whose slides the live index counts (the loaded song may be another by now).
  let liveSong = null;
  let resplitSeq = 0;
  // The focus came into the song list from the search box with nothing selected:
  // the best match is selected as soon as the hits for the typed text are shown.
  let takeFirstHit = false;
  let shownSeq = 0;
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

  // Searching. Every text goes out at once: the library stops this view's
  // search that a newer one of it has overtaken, so typing never waits behind
  // the answer to an old text, and only the newest answer is shown. The first
  // hits come first, as a page of them crosses to the page far sooner than ten
  // thousand; once they are drawn the whole answer takes their place, with its
  // count.
  async function runSearch() {
    const seq = ++searchSeq;
    const { lang } = store.get();
    const query = searchBox?.value ?? '';
    let top = null;
    try {
      const first = await searchSongs(query, lang ? lang : null, 'songs', FIRST_HITS);
      if (seq !== searchSeq) return;
      top = Array.isArray(first) ? first : [];
      songList.setItems(top);
      shownSeq = seq;
      // The count of the first hits is no count of the whole answer.
      if (countEl) countEl.textContent = top.length < FIRST_HITS ? String(top.length) : '';
      if (takeFirstHit) selectFirstHit();
      let list = top;
      if (top.length === FIRST_HITS) {
        await nextFrame({ fallbackMs: 100 });
        if (seq !== searchSeq) return;
        const hits = await searchSongs(query, lang ? lang : null, 'songs');
        if (seq !== searchSeq) return;
        list = Array.isArray(hits) ? hits : [];
        // The same first hits: what was picked among them meanwhile stays picked.
        const picked = songList.selectedItem?.id;
        songList.setItems(list, { keepSelection: true });
        if (picked !== undefined && songList.selectedItem?.id !== picked) {
          const at = list.findIndex((hit) => hit.id === picked);
          if (at >= 0) songList.select(at, { notify: false });
        }
      }
      if (countEl) countEl.textContent = String(list.length);
    } catch (error) {
      if (seq !== searchSeq) return;
      if (top && countEl) countEl.textContent = String(top.length);
      takeFirstHit = false;
      reportFailure('Song search', error);
    }
  }

  function selectFirstHit() {
    takeFirstHit = false;
    if (songList.length > 0 && songList.selectedIndex < 0 && document.activeElement === songList.el) songList.select(0);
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
    if (liveOnLoad) {
      liveOnLoad = false;
      goLive(0);
    }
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
      liveOnLoad = false;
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
    showLive(song, index);
  }

  function showLive(song, index) {
    const slide = song.slides[index];
    const following = song.slides[index + 1];
    liveSong = song;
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

  // "Lines per slide" changed: the song is cut into slides anew. A live slide of it
  // becomes the new slide that holds its first line, on the output too, so
  // stepping goes on from what is on screen.
  async function resplit() {
    const seq = ++resplitSeq;
    const live = store.get().live;
    const from = live?.kind === 'song' && liveSong?.id === live.key ? { song: liveSong, index: live.index } : null;
    const reload = reloadSong();
    if (!from) return;
    let fresh;
    if (currentSong()?.id === from.song.id) {
      await reload;
      fresh = ready();
    } else {
      try {
        fresh = await getSong(from.song.id, songOptions(store, from.song.id));
      } catch (error) {
        reportFailure('Song load', error);
        return;
      }
    }
    if (seq !== resplitSeq || store.get().live !== live || fresh?.id !== from.song.id) return;
    const index = resplitIndex(from.song.slides, from.index, fresh.slides);
    if (index < 0) return;
    if (fresh === currentSong()) goLive(index);
    else showLive(fresh, index);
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

  // The Edit button reads the song as it goes down, so that its click opens the
  // editor without asking for it then. Kept only until that press ends.
  let readOnPress = null; // { id, song, languages }
  function readBeforeClick(event) {
    const song = currentSong();
    if (event.button !== 0 || !song || !editor) return;
    const quiet = (promise) => { promise.catch(() => {}); return promise; };
    readOnPress = { id: song.id, song: quiet(getSong(song.id)), languages: quiet(songLanguages()) };
    afterPressEnds(document, () => { readOnPress = null; });
  }

  function openStored(id, { onSaved, onDeleted }) {
    if (!editor) return;
    const early = readOnPress?.id === id ? readOnPress : null;
    readOnPress = null;
    const stored = early?.song ?? getSong(id);
    stored.catch((error) => announce(`Could not open the song: ${errorText(error)}`));
    editor({
      song: stored,
      languages: early?.languages,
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
  editBtn?.addEventListener('pointerdown', readBeforeClick);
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
    if (songList.selectedIndex >= 0) return;
    takeFirstHit = true;
    if (shownSeq === searchSeq) selectFirstHit();
  });
  // Anything the operator does in the list himself wins over the waiting selection.
  songList.el.addEventListener('keydown', () => { takeFirstHit = false; });
  songList.el.addEventListener('focusout', () => { takeFirstHit = false; });
  slideList.el.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && !event.isComposing && pendingId !== null) liveOnLoad = true;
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
      if (before?.maxLines !== state.display?.maxLines) resplit();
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
