// The Bible tab: books, chapters, the verses of the chosen versions side by
// side and the related verses of the selected one; verses go live from here.
// Chapter and cross-reference answers can overlap; each kind takes a number and
// only the newest answer is used.
import { bibleBooks, bibleChapter, crossRefs, parseReference } from './api.js';
import { el } from './components/form.js';
import { createListbox } from './components/listbox.js';
import { reportError } from './error-log.js';
import {
  bookName, neighbourChapter, relatedToggleText, sameList, stepWithin, verseColumns,
} from './bible-rules.js';
import { createChapterSource } from './bible-chapters.js';
import { afterNextFrame } from './next-frame.js';
import { renderSlideRow } from './slide-view.js';

const LIST_ROW_HEIGHT = 28;
// A verse row's height before any is measured: three versions one under another
// take about this much.
const VERSE_ROW_GUESS = 150;
const LIVE_MARK = 'is-live';

const byId = (id) => document.getElementById(id);
const errorText = (error) => (error instanceof Error ? error.message : String(error ?? 'Unknown error'));

export function createBibleView({ store, setLive, versions, initial }) {
  let translations = initial ? [initial] : [];
  const namesByVersion = new Map(); // id -> Map(code -> name)
  const booksByVersion = new Map(); // id -> BibleBook[]
  let books = [];
  let book = null;
  let chapter = 1;
  let verses = [];
  let ready = false;
  let starting = null; // the first load, shared by activations while it runs
  let chapterSeq = 0;
  let relatedSeq = 0;
  let relatedCount = 0;
  let relatedOpen = false;
  let chaptersFor = null; // the book whose chapter numbers the list shows
  let markedIndex = -1;
  const chapters = createChapterSource(bibleChapter);

  const primary = () => translations[0] ?? null;
  const versesBody = byId('verses-body');
  // The verse rows lay out their versions by how many there are (css/bible).
  const markVersionCount = () => { if (versesBody) versesBody.dataset.versions = String(translations.length); };
  const langOf = (id) => versions.find((v) => v.id === id)?.lang ?? '';
  const primaryLang = () => langOf(primary());
  const titleEl = byId('verses-title');
  const toggle = byId('xrefs-toggle');
  const relatedBody = byId('xrefs-body');

  const bookList = createListbox({
    label: 'Books',
    rowHeight: LIST_ROW_HEIGHT,
    getLabel: (b) => b.name,
    renderRow: (row, b) => {
      row.textContent = b.name;
      const lang = primaryLang();
      if (lang) row.lang = lang;
    },
    onSelect: (b) => { openChapter(b.usfm, 1); },
    onActivate: () => chapterList.focus(),
  });
  byId('books-body')?.append(bookList.el);

  const chapterList = createListbox({
    label: 'Chapters',
    rowHeight: LIST_ROW_HEIGHT,
    renderRow: (row, n) => { row.textContent = String(n); },
    onSelect: (n) => { if (book) openChapter(book, n); },
    onActivate: () => verseList.focus(),
  });
  byId('chapters-body')?.append(chapterList.el);

  const verseList = createListbox({
    label: 'Verses',
    pageKeys: false,
    // Only the verses in view are drawn: a chapter of 176 verses in three
    // versions opens as fast as a short one.
    measuredRows: true,
    rowGuess: VERSE_ROW_GUESS,
    renderRow: (row, verse) => {
      const columns = translations.map((id, i) => ({ text: verse.texts?.[i] ?? '', lang: langOf(id), ref: '' }));
      renderSlideRow(row, { verse: verse.num, columns }, 0, store.get().display, false);
    },
    // After the click's own work, so that a verse put live goes out first.
    onSelect: (verse) => { setTimeout(() => loadRelated(verse), 0); },
    onPick: (_, index) => { if (store.get().autoLive) goLive(index); },
    onActivate: (_, index) => goLive(index),
  });
  versesBody?.append(verseList.el);
  // The related verses take their room from the verses as they open, close or
  // grow: the verse being read stays in view.
  let versesHeight = 0;
  new ResizeObserver(([entry]) => {
    const height = entry.contentRect.height;
    if (height === versesHeight || height === 0) return; // 0: the tab is hidden
    versesHeight = height;
    // On the next frame: the rows drawn for it would resize the list again within this one.
    requestAnimationFrame(() => {
      if (verseList.selectedIndex >= 0) verseList.select(verseList.selectedIndex, { notify: false });
    });
  }).observe(verseList.el);

  const relatedList = createListbox({
    label: 'Cross references',
    renderRow: (row, ref) => {
      row.classList.add('xref');
      const head = el('div', 'xref-label', `${ref.label}  ${ref.votes}`);
      const lang = primaryLang();
      if (lang) head.lang = lang;
      const text = el('div', 'xref-text', ref.text);
      if (lang) text.lang = lang;
      row.append(head, text);
    },
    onActivate: (ref) => { openChapter(ref.book, ref.chapter, ref.verse, true); },
  });
  relatedBody?.append(relatedList.el);

  function showRelated() {
    if (toggle) {
      toggle.hidden = relatedCount === 0;
      toggle.textContent = relatedToggleText(relatedCount);
      toggle.setAttribute('aria-expanded', relatedOpen ? 'true' : 'false');
    }
    if (relatedBody) relatedBody.hidden = !(relatedCount > 0 && relatedOpen);
  }
  toggle?.addEventListener('click', () => {
    relatedOpen = !relatedOpen;
    showRelated();
  });

  function clearRelated() {
    relatedSeq++;
    relatedCount = 0;
    relatedList.setItems([]);
    showRelated();
  }

  async function loadRelated(verse) {
    const seq = ++relatedSeq;
    const version = primary();
    if (!verse || !version) return;
    try {
      const refs = await crossRefs(version, verse.id);
      if (seq !== relatedSeq) return;
      const list = Array.isArray(refs) ? refs : [];
      relatedList.setItems(list);
      relatedCount = list.length;
      showRelated();
    } catch (error) {
      if (seq !== relatedSeq) return;
      clearRelated();
      reportError(`Related verses: ${errorText(error)}`, 'bible');
    }
  }

  function showTitle() {
    if (!titleEl) return;
    if (!book) {
      titleEl.textContent = 'Verses';
      titleEl.removeAttribute('lang');
      return;
    }
    titleEl.textContent = `${bookName(namesByVersion.get(primary()), book)} ${chapter}`;
    const lang = primaryLang();
    if (lang) titleEl.lang = lang;
    else titleEl.removeAttribute('lang');
  }

  function showChapters(force = false) {
    if (!force && chaptersFor === book) return;
    chaptersFor = book;
    const count = books.find((b) => b.usfm === book)?.chapters ?? 1;
    chapterList.setItems(Array.from({ length: Math.max(1, count) }, (_, i) => i + 1));
  }

  const liveVerseIndex = () => {
    const live = store.get().live;
    if (live?.kind !== 'verse') return null;
    const index = verses.findIndex((v) => v.id === live.key);
    return index >= 0 ? index : null;
  };

  function refreshLiveMarks() {
    const index = liveVerseIndex() ?? -1;
    if (markedIndex >= 0 && markedIndex !== index) verseList.markRow(markedIndex, LIVE_MARK, false);
    if (index >= 0) verseList.markRow(index, LIVE_MARK, true);
    markedIndex = index;
  }

  function redrawVerses() {
    markedIndex = -1;
    verseList.setItems(verses, { keepSelection: true });
    refreshLiveMarks();
  }

  /** Opens a chapter; answers false when a newer request overtook it or it failed. */
  async function openChapter(code, number, verseNumber = null, focus = false) {
    const seq = ++chapterSeq;
    const list = [...translations];
    if (!list.length) return false;
    let answer;
    try {
      answer = await chapters.get(list, code, number);
    } catch (error) {
      if (seq === chapterSeq) reportError(`Bible chapter: ${errorText(error)}`, 'bible');
      return false;
    }
    if (seq !== chapterSeq || !sameList(list, translations)) return false;
    book = code;
    chapter = number;
    verses = Array.isArray(answer) ? answer : [];
    showChapters();
    const bookAt = books.findIndex((b) => b.usfm === code);
    if (bookAt >= 0) bookList.select(bookAt, { notify: false });
    chapterList.select(number - 1, { notify: false });
    showTitle();
    markedIndex = -1;
    verseList.setItems(verses);
    if (verses.length) {
      const at = verseNumber == null ? -1 : verses.findIndex((v) => v.num === verseNumber);
      verseList.select(at >= 0 ? at : 0, { notify: false });
      loadRelated(verses[verseList.selectedIndex]);
    } else {
      clearRelated();
    }
    refreshLiveMarks();
    if (focus) verseList.focus();
    keepNeighbours(seq, list, { book: code, chapter: number });
    return true;
  }

  // Once the chapter is on screen, the chapters before and after it are asked for.
  function keepNeighbours(seq, list, opened) {
    const shown = verses;
    const keep = chapters.keeper();
    afterNextFrame(() => {
      if (seq !== chapterSeq || !sameList(list, translations)) return;
      const near = [-1, 1].map((delta) => neighbourChapter(books, opened.book, opened.chapter, delta)).filter(Boolean);
      keep(list, opened, shown, near);
    });
  }

  async function loadBooks() {
    const missing = translations.filter((id) => !namesByVersion.has(id));
    await Promise.all(missing.map(async (id) => {
      const list = await bibleBooks(id);
      booksByVersion.set(id, Array.isArray(list) ? list : []);
      namesByVersion.set(id, new Map(booksByVersion.get(id).map((b) => [b.usfm, b.name])));
    }));
    books = booksByVersion.get(primary()) ?? [];
    bookList.setItems(books, { keepSelection: true });
    const at = books.findIndex((b) => b.usfm === book);
    if (at >= 0) bookList.select(at, { notify: false });
  }

  // The books of the chosen versions, loaded once the tab is first used.
  function prepare() {
    if (!starting) {
      ready = true;
      starting = loadBooks().catch((error) => reportError(`Bible books: ${errorText(error)}`, 'bible'));
    }
    return starting;
  }

  async function openFirst() {
    await prepare();
    if (!book && books.length) await openChapter(books[0].usfm, 1);
  }

  function goLive(index) {
    const verse = verses[index];
    if (!verse) return;
    const moved = verseList.selectedIndex !== index;
    if (moved) verseList.select(index, { notify: false });
    const columns = verseColumns(verse, translations.map((id) => ({
      lang: langOf(id), names: namesByVersion.get(id),
    })), book, chapter);
    const following = verses[index + 1];
    setLive({
      kind: 'verse',
      key: verse.id,
      index,
      columns,
      title: columns[0]?.ref ?? '',
      eventName: '',
      next: following ? { lines: [{ text: following.texts?.[0] ?? '', lang: primaryLang() }] } : null,
    });
    if (moved) loadRelated(verse);
  }

  async function step(delta) {
    if (!primary() || !book) return false;
    const move = stepWithin({ live: liveVerseIndex(), selected: verseList.selectedIndex, count: verses.length, delta });
    if (move.index != null) {
      goLive(move.index);
      return true;
    }
    const target = neighbourChapter(books, book, chapter, move.chapter);
    if (!target) return true;
    if (await openChapter(target.book, target.chapter) && verses.length) {
      goLive(delta > 0 ? 0 : verses.length - 1);
    }
    return true;
  }

  async function setTranslations(list) {
    const next = [...(list ?? [])];
    if (sameList(next, translations)) return;
    chapters.clear();
    if (next.length === 0) {
      translations = [];
      markVersionCount();
      ready = false;
      starting = null;
      book = null;
      chaptersFor = null;
      chapterSeq++;
      verses = [];
      books = [];
      for (const listbox of [bookList, chapterList, verseList]) listbox.setItems([]);
      clearRelated();
      showTitle();
      return;
    }
    const wasEmpty = translations.length === 0;
    translations = next;
    markVersionCount();
    if (wasEmpty && !ready) {
      await openFirst();
      return;
    }
    if (!ready) return;
    await starting;
    const keep = { book, chapter, verse: verses[verseList.selectedIndex]?.num ?? null };
    try {
      await loadBooks();
    } catch (error) {
      reportError(`Bible books: ${errorText(error)}`, 'bible');
      return;
    }
    chaptersFor = null;
    if (keep.book) await openChapter(keep.book, keep.chapter, keep.verse);
    else if (books.length) await openChapter(books[0].usfm, 1);
  }

  let drawnTranslit = store.get().display?.translit;
  store.subscribe((state, changed) => {
    if (changed.includes('live')) refreshLiveMarks();
    if (changed.includes('display') && state.display?.translit !== drawnTranslit) {
      drawnTranslit = state.display?.translit;
      redrawVerses();
    }
  });
  window.addEventListener('language-fonts', () => redrawVerses());
  // A Bible installed again or removed: chapters kept from before may be out of date.
  window.addEventListener('bible-versions', () => chapters.clear());

  markVersionCount();
  showRelated();

  return {
    el: verseList.el,
    focus: () => verseList.focus(),
    async activate() {
      if (!primary()) return;
      await openFirst();
      verseList.focus();
    },
    setTranslations,
    async openVerse(code, number, verseNumber) {
      if (!primary()) return;
      await prepare();
      await openChapter(code, number, verseNumber, true);
    },
    async goTo(text) {
      const version = primary();
      if (!version) return false;
      let ref;
      try {
        ref = await parseReference(version, text);
      } catch {
        return false; // for example a version removed a moment ago: no reference
      }
      if (!ref) return false;
      await prepare();
      await openChapter(ref.book, ref.chapter, ref.verse ?? null, true);
      return true;
    },
    step,
    current: () => ({
      translations: [...translations],
      book,
      chapter,
      verse: verses[verseList.selectedIndex]?.num ?? null,
      bookName: book ? bookName(namesByVersion.get(primary()), book) : '',
    }),
  };
}
