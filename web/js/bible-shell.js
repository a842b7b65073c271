// The Bible tab around the Bible view: the no-Bible notice, the version choice,
// what the shared search box does on this tab (a reference first, then words),
// Add to event, and following the shared list of installed versions. The view
// itself and its helpers come from the optional modules js/bible,
// js/bible-library and js/bible-search; without js/bible there is no tab to
// build and the factory answers null.
import { el } from './components/form.js';
import { createSelect } from './components/select.js';
import { reportError } from './error-log.js';
import { keptVersions, pickVersion, referenceOrWords } from './bible-rules.js';

export { pickVersion };

function passageChoice(verseLabel, chapterLabel) {
  return (body) => {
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
  };
}

export function createBibleShell({ store, setLive, versions, announce, api, use, root, openEventChooser = null }) {
  const createBibleView = use('bible', 'createBibleView');
  if (!createBibleView) return null;
  const createNoBibleNotice = use('bible-library', 'createNoBibleNotice');
  const createVersionSelect = use('bible-library', 'createVersionSelect');
  const createBibleSearch = use('bible-search', 'createBibleSearch');
  const byId = (id) => document.getElementById(id);
  const search = byId('search');

  const notice = createNoBibleNotice?.(versions) ?? null;
  if (notice) root?.append(notice);
  const first = pickVersion(versions);
  const view = createBibleView({ store, setLive, versions, initial: first });

  let versionSelect = null;
  if (createVersionSelect) {
    versionSelect = createVersionSelect({ versions, live: true, onChange: (list) => view.setTranslations(list) });
    versionSelect.setValue(first ? [first] : []);
    byId('versions-select')?.append(versionSelect.el);
  }
  const bibleSearch = createBibleSearch && search ? createBibleSearch({
    input: search,
    getTranslation: () => view.current()?.translations?.[0] ?? null,
    onPick: (hit) => view.openVerse(hit.book, hit.chapter, hit.verse),
  }) : null;

  const showNotice = () => {
    const none = versions.length === 0;
    root?.classList.toggle('no-bible', none);
    if (notice) notice.hidden = !none;
  };
  showNotice();
  window.addEventListener('bible-versions', () => {
    showNotice();
    const next = keptVersions(versionSelect?.value ?? view.current()?.translations, versions);
    versionSelect?.setValue(next);
    view.setTranslations(next);
  });

  // Every tab change closes the word-search results.
  store.subscribe((_state, changed) => {
    if (changed.includes('tab')) bibleSearch?.close?.();
  });

  const onBibleTab = () => store.get().tab === 'bible';
  search?.addEventListener('keydown', async (event) => {
    // A prevented key was taken by the word-search results.
    if (!onBibleTab() || event.isComposing || event.defaultPrevented) return;
    if (event.key === 'ArrowDown') {
      event.preventDefault();
      view.focus();
    } else if (event.key === 'Enter') {
      event.preventDefault();
      const text = search.value;
      // Text typed while the reference was looked up makes this Enter stale.
      const stillTyped = () => search.value === text;
      const run = bibleSearch ? (words) => (stillTyped() ? bibleSearch.run(words) : false) : null;
      let found = false;
      try {
        found = await referenceOrWords(text, { goTo: view.goTo, run });
      } catch (error) {
        reportError(error, 'bible search');
      }
      if (!found && text.trim() !== '' && stillTyped()) search.classList.add('invalid');
    }
  });

  function addVerseToEvent() {
    const current = view.current();
    if (!current?.book || !openEventChooser) return false;
    const verseLabel = current.verse != null ? `${current.bookName} ${current.chapter}:${current.verse}` : null;
    openEventChooser({
      store,
      title: 'Add Bible passage to event',
      extra: passageChoice(verseLabel, `${current.bookName} ${current.chapter} (whole chapter)`),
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

  return {
    get el() { return view.el; },
    focus: () => view.focus(),
    activate: () => view.activate(),
    actions: {
      'slide.next': () => view.step(1),
      'slide.prev': () => view.step(-1),
      'event.add': () => addVerseToEvent(),
    },
  };
}
