// The song editor: a dialog that creates a song or changes a stored one. The
// lyrics are edited either as stanza cards (Slides) or as one lyric text (Text);
// switching converts through the back end, saving sends the song to it.
import { composeBody, createSong, previewSlides, songLanguages, updateSong } from './api.js';
import { button, confirmDialog, el, errorLine, field, input, textarea } from './components/form.js';
import { createLanguageSelect } from './components/language-select.js';
import { openModal } from './components/modal.js';
import { createSelect } from './components/select.js';
import { createTabs } from './components/tabs.js';
import { afterNextFrame } from './next-frame.js';
import { onCloseFlush } from './shell/close-guard.js';
import { tagKind } from './slide-view.js';
import { createCardView } from './song-editor/card-view.js';
import {
  KINDS, cardProblem, cardsFromSlides, cardsHaveLyrics, cardsToStanzas, droppedLineCount, isBlank, newCard, pastedCards,
  sameCardKey, storedLabel, verseNumbers,
} from './song-editor/cards.js';

const TEXT_HINT = 'Start a slide with #Verse 1, #Chorus or #Bridge @b to label it (@x sets the hotkey). '
  + 'Chords go inline like [C]word. Lines starting with ~ are a transliteration. Separate slides with a blank line.';
const UNSAVED = 'Unsaved changes. Press Escape again to discard them.';
const MORE_KINDS = KINDS.filter((k) => !['verse', 'chorus', 'bridge'].includes(k.id))
  .map((k) => ({ value: k.id, label: k.id === 'none' ? 'Unlabelled slide' : k.menu }));

// No card is shorter than this (three rows of lyrics, its head and foot): that
// many cards fill the window, and only they are built before the first frame.
const SMALLEST_CARD_PX = 140;

// An editor is being opened: a second request in that moment (a menu key
// pressed twice) must not open a second one.
let opening = false;

const errorText = (error) => (error instanceof Error ? error.message : String(error ?? 'Unknown error'));

// Asks before the cards leave out lines of the text; true to go on.
function confirmDroppedLines(count) {
  return confirmDialog({
    openModal,
    title: 'Switch to Slides',
    confirmLabel: 'Switch anyway',
    build: (body) => {
      const lines = count === 1 ? 'One line' : `${count} lines`;
      body.append(el('p', null, `${lines} of the text would be left out of the slides: a label with no lyrics `
        + 'under it, or transliteration lines in a slide without lyrics. Add lyrics under them to keep them.'));
    },
  });
}

/**
 * Opens the editor for `song` (a stored song read without key change or
 * splitting, or the promise of one: it is read beside the library's languages)
 * or, without one, for a new song in `defaultLang`. `onSaved(id)` runs after a
 * save, once the dialog is closed; with `onDelete(song, closeEditor)` an edited
 * song can be deleted; `languages` is the library's languages when they are
 * being read already. Resolves once the dialog is open; a song that could not
 * be read leaves it closed, and whoever read it says why.
 */
export async function openSongEditor(options = {}) {
  const reading = Promise.resolve(options.song ?? null);
  if (opening) {
    reading.catch(() => {});
    return;
  }
  opening = true;
  try {
    const languages = (options.languages ?? songLanguages()).then(
      (langs) => ({ existing: Array.isArray(langs) ? langs : [], languagesError: null }),
      // The common languages are still offered; the operator sees why no others are.
      (error) => ({ existing: [], languagesError: errorText(error) }),
    );
    let song;
    try {
      song = await reading;
    } catch {
      return;
    }
    const { existing, languagesError } = await languages;
    buildEditor({ ...options, song }, existing, languagesError);
  } finally {
    opening = false;
  }
}

function buildEditor({ song = null, defaultLang = '', onSaved, onDelete }, existing, languagesError) {
  let lang = song ? song.lang : (defaultLang || existing[0] || 'ml');
  let view = 'cards';
  let dirty = false;
  let armed = false;
  // Until the lyrics change, a stored song is saved with its stored text, so its
  // numbering and hotkeys stay exactly as written.
  let lyricsChanged = false;
  let saving = false;
  let switching = false;
  let entries = [];

  const title = input('song-title', song?.title ?? '', 'Song title');
  const author = input('song-author', song?.author ?? '', '');
  const musicalKey = input('song-key', song?.original_key ?? song?.key ?? '', 'e.g. G');
  const text = textarea('song-text-box', '');
  text.id = 'song-text';
  text.setAttribute('aria-label', 'Song text');
  const cardsBox = el('div', 'stanza-cards');
  const slidesView = el('div', 'editor-slides');
  const textView = el('div', 'editor-text');
  textView.hidden = true;
  const note = el('div', 'form-note');
  note.setAttribute('role', 'status');
  const error = errorLine();
  let saveButton = null;

  // A refusal (a song too long, say) shows where the operator is looking.
  function showError(e) {
    error.textContent = errorText(e);
    error.scrollIntoView({ block: 'nearest' });
  }

  function changed({ lyrics = true } = {}) {
    dirty = true;
    armed = false;
    note.textContent = '';
    if (lyrics) lyricsChanged = true;
  }

  // -- cards ------------------------------------------------------------------

  // Cards drawn in the box, from the first: while a long song opens, the ones
  // below the first screenful wait for the dialog's first frame.
  let drawnCount = 0;

  function refreshCards() {
    const numbers = verseNumbers(entries.map((e) => e.card));
    for (let i = 0; i < drawnCount; i++) {
      const { card, view } = entries[i];
      view.refresh({
        verseNumber: numbers[i],
        first: i === 0,
        last: i === entries.length - 1,
        colourKind: storedLabel(card) == null ? 'custom' : tagKind(storedLabel(card)),
      });
    }
  }

  // A card drawn for the first time reads its automatic transliteration.
  function initDrawn() {
    for (let i = 0; i < drawnCount; i++) {
      const entry = entries[i];
      if (!entry.fresh) continue;
      entry.fresh = false;
      entry.view.init();
    }
  }

  // A card's view is built when it is first drawn or asked for.
  function makeEntry(card) {
    let view = null;
    const entry = {
      card,
      fresh: true,
      get view() {
        view ??= createCardView(card, {
          getLang: () => lang,
          onEdit: (relook) => {
            changed();
            if (relook) refreshCards();
          },
          onMove: (delta) => moveCard(entry, delta),
          onDuplicate: () => duplicateCard(entry),
          onRemove: () => removeCard(entry),
          onPasteSong: (pasted) => pasteSong(entry, pasted),
        });
        return view;
      },
      get built() {
        return view != null;
      },
    };
    return entry;
  }

  // Cards already in their place stay there untouched: a card put back in the
  // box is styled and laid out afresh.
  function drawCards(count = entries.length) {
    const views = entries.slice(0, count).map((e) => e.view.el);
    const wanted = new Set(views);
    for (const node of [...cardsBox.children]) if (!wanted.has(node)) node.remove();
    views.forEach((node, i) => {
      const at = cardsBox.children[i] ?? null;
      if (at !== node) cardsBox.insertBefore(node, at);
    });
    drawnCount = count;
    refreshCards();
    initDrawn();
  }

  const drawRest = () => {
    if (drawnCount < entries.length && cardsBox.isConnected) drawCards();
  };

  // A long song opens with the cards that can be in view; the rest come once
  // the dialog is on the screen.
  function drawFirstCards() {
    drawCards(Math.min(entries.length, Math.ceil(window.innerHeight / SMALLEST_CARD_PX)));
    if (drawnCount < entries.length) afterNextFrame(drawRest);
  }

  // A card that reads exactly as one on screen keeps that one's view, so a
  // switch back from the text after a small edit rebuilds only what changed.
  function setCards(cards) {
    const shown = new Map();
    for (const entry of entries) {
      const key = sameCardKey(entry.card);
      shown.set(key, [...(shown.get(key) ?? []), entry]);
    }
    entries = cards.map((card) => shown.get(sameCardKey(card))?.shift() ?? makeEntry(card));
    drawCards();
  }

  function insertEntries(at, cards) {
    const fresh = cards.map(makeEntry);
    entries.splice(at, 0, ...fresh);
    drawCards();
    return fresh;
  }

  function moveCard(entry, delta) {
    const from = entries.indexOf(entry);
    const to = from + delta;
    if (from < 0 || to < 0 || to >= entries.length) return;
    entries.splice(from, 1);
    entries.splice(to, 0, entry);
    drawCards();
    changed();
    entry.view.focusLyrics();
  }

  function duplicateCard(entry) {
    const at = entries.indexOf(entry);
    const { card } = entry;
    const [copy] = insertEntries(at + 1, [{ ...newCard(card.kind), custom: card.custom, lyrics: card.lyrics,
      translit: card.translit, open: card.open }]);
    changed();
    copy.view.focusLyrics();
  }

  function removeCard(entry) {
    const at = entries.indexOf(entry);
    if (at < 0) return;
    entries.splice(at, 1);
    if (entries.length === 0) insertEntries(0, [newCard()]);
    else drawCards();
    changed();
    entries[Math.min(at, entries.length - 1)].view.focusLyrics();
  }

  function addCard(kind) {
    const [entry] = insertEntries(entries.length, [newCard(kind)]);
    changed();
    entry.view.focusStart();
    entry.view.el.scrollIntoView({ block: 'nearest' });
  }

  async function pasteSong(entry, pasted) {
    let slides;
    error.textContent = '';
    try {
      slides = await previewSlides(pasted);
    } catch (e) {
      // The cards stay as they were; the pasted text is still on the clipboard.
      showError(e);
      return;
    }
    if (!Array.isArray(slides) || slides.length === 0) return;
    const cards = pastedCards(slides);
    if (isBlank(entry.card.lyrics)) {
      const [first] = cards.splice(0, 1);
      entry.view.fill(first.lyrics, first.translit);
    }
    insertEntries(entries.indexOf(entry) + 1, cards);
    changed();
    note.textContent = `Split into ${slides.length} slides. Check the types and move them around if needed.`;
  }

  // The first card whose words the lyric text would turn into something else is
  // refused, with its reason in the card; true when one was.
  function refuseCard() {
    drawRest();
    for (const entry of entries) {
      const found = cardProblem(entry.card);
      if (!found) continue;
      entry.view.refuse(found);
      return true;
    }
    return false;
  }

  // -- views ------------------------------------------------------------------

  const tabs = createTabs({
    label: 'Lyrics view',
    tabs: [{ id: 'cards', label: 'Slides' }, { id: 'text', label: 'Text' }],
    value: 'cards',
    onChange: (next) => {
      // The tab shows the new view only once the lyrics were converted.
      tabs.select(view, { notify: false });
      switchView(next);
    },
  });
  tabs.el.classList.add('editor-tabs');
  tabs.el.querySelector('[data-tab="text"]')?.setAttribute('title', 'Edit the whole song as plain text');

  async function switchView(next) {
    if (next === view || switching) return;
    error.textContent = '';
    switching = true;
    try {
      if (next === 'text') {
        if (refuseCard()) return;
        text.value = await composeBody(cardsToStanzas(entries.map((e) => e.card)));
      } else {
        const slides = await previewSlides(text.value);
        const lost = droppedLineCount(text.value, slides);
        if (lost > 0 && !(await confirmDroppedLines(lost))) return;
        setCards(cardsFromSlides(slides));
      }
    } catch (e) {
      // The view and its lyrics stay as they were.
      showError(e);
      return;
    } finally {
      switching = false;
    }
    view = next;
    slidesView.hidden = view !== 'cards';
    textView.hidden = view !== 'text';
    tabs.select(view, { notify: false });
    if (view === 'text') text.focus();
    else entries[0]?.view.focusLyrics();
  }

  // -- saving -----------------------------------------------------------------

  function lyricsOfInput() {
    if (song && !lyricsChanged) return { body: song.body };
    if (view === 'text') return { body: text.value };
    return { stanzas: cardsToStanzas(entries.map((e) => e.card)) };
  }

  async function save(close) {
    if (saving) return;
    error.textContent = '';
    if (isBlank(title.value)) {
      error.textContent = 'Give the song a title.';
      title.focus();
      return;
    }
    const noLyrics = view === 'text' ? isBlank(text.value) : !cardsHaveLyrics(entries.map((e) => e.card));
    if (noLyrics) {
      error.textContent = 'Add some lyrics.';
      if (view === 'text') text.focus();
      else entries[0]?.view.focusLyrics();
      return;
    }
    const lyricsInput = lyricsOfInput();
    if (lyricsInput.stanzas && refuseCard()) return;
    const payload = { title: title.value, lang, author: author.value, key: musicalKey.value, ...lyricsInput };
    saving = true;
    if (saveButton) saveButton.disabled = true;
    let id = song?.id;
    try {
      if (song) await updateSong(song.id, payload);
      else id = await createSong(payload);
    } catch (e) {
      showError(e);
      return;
    } finally {
      saving = false;
      if (saveButton) saveButton.disabled = false;
    }
    dirty = false;
    close();
    onSaved?.(id);
  }

  // -- the dialog -------------------------------------------------------------

  let closeDialog = () => {};
  const actions = [];
  if (song && onDelete) {
    actions.push({ label: 'Delete', danger: true, left: true, onClick: (close) => onDelete(song, close) });
  }
  actions.push({ label: 'Cancel', onClick: (close) => close() });
  actions.push({ label: 'Save', primary: true, onClick: (close) => save(close) });

  // Closing the program with changes typed in saves them, as Save would; what
  // Save would refuse (no title, no lyrics) is not kept. Registered first: a
  // dialog that is already open closes this one before it has shown.
  const stopFlush = onCloseFlush(() => (dirty ? save(closeDialog) : undefined));
  closeDialog = openModal({
    title: song ? 'Edit song' : 'New song',
    wide: true,
    actions,
    onClose: () => stopFlush(),
    canClose: () => {
      if (!dirty || armed) return true;
      armed = true;
      note.textContent = UNSAVED;
      return false;
    },
    build: (body) => {
      const box = body.parentElement;
      saveButton = box.querySelector('.modal-actions .btn.primary');
      const language = createLanguageSelect({
        label: 'Language',
        value: lang,
        existing,
        onChange: (code) => {
          lang = code;
          text.lang = code;
          // Cards not built yet take the language when they are.
          for (const entry of entries) if (entry.built) entry.view.setLang(code);
          changed({ lyrics: false });
        },
      });
      for (const node of [title, author, musicalKey]) node.addEventListener('input', () => changed({ lyrics: false }));
      text.lang = lang;
      text.addEventListener('input', () => changed());

      const meta = el('div', 'song-meta');
      meta.append(field('Language', null, language.el), field('Author', 'song-author', author),
        field('Musical key', 'song-key', musicalKey));
      const lyricsHead = el('div', 'lyrics-head');
      lyricsHead.append(el('span', 'field-label', 'Lyrics'), tabs.el);

      const more = createSelect({
        label: 'Add another kind of slide',
        placeholder: 'More',
        onChange: (kind) => {
          more.setValue(null);
          addCard(kind);
        },
      });
      more.setOptions(MORE_KINDS);
      const addBar = el('div', 'add-bar');
      addBar.append(el('span', 'field-label', 'Add slide:'));
      for (const kind of ['verse', 'chorus', 'bridge']) {
        addBar.append(button(KINDS.find((k) => k.id === kind).menu, 'btn small', () => addCard(kind)));
      }
      addBar.append(more.el);
      slidesView.append(cardsBox, addBar);
      textView.append(text, el('p', 'hint', TEXT_HINT));

      body.classList.add('song-editor');
      body.append(field('Title', 'song-title', title), meta, lyricsHead, slidesView, textView, note, error);
      entries = (song ? cardsFromSlides(song.slides) : [newCard()]).map(makeEntry);
      drawFirstCards();
      if (languagesError) error.textContent = languagesError;

      box.addEventListener('keydown', (event) => {
        if (event.key !== 'Enter' || !(event.ctrlKey || event.metaKey) || event.isComposing) return;
        event.preventDefault();
        save(closeDialog);
      });
    },
  });
  title.focus();
}
