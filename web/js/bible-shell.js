// The Bible tab around the Bible view: the no-Bible notice, the version choice,
// what the shared search box does on this tab (a reference first, then words),
// Add to event, and following the shared list of installed versions. The view
// itself and its helpers come from the optional modules js/bible,
// js/bible-library and js/bible-search; without js/bible there is no tab to
// build and the factory answers null.
import { el } from './components/form.js';
import { createSelect } from './components/select.js';
import { reportError } from './error-log.js';

/** The version the tab starts with: the first Malayalam one, else the first, else none. */
export function pickVersion(versions) {
  return (versions.find((v) => v.lang === 'ml') ?? versions[0])?.id ?? null;
}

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
    const chosen = (versionSelect?.value ?? view.current()?.translations ?? [])
      .filter((id) => versions.some((v) => v.id === id));
    const next = chosen.length ? chosen : [pickVersion(versions)].filter(Boolean);
    versionSelect?.setValue(next);
    view.setTranslations(next);
  });

  // Every tab change closes the word-search results.
  store.subscribe((_state, changed) => {
    if (changed.includes('tab')) bibleSearch?.close?.();
  });

  const onBibleTab = () => store.get().tab === 'bible';
  search?.addEventListener('keydown', async (event) => {
    if (!onBibleTab() || event.isComposing) return;
    if (event.key === 'ArrowDown') {
      event.preventDefault();
      view.focus();
    } else if (event.key === 'Enter') {
      event.preventDefault();
      const text = search.value;
      let found = false;
      try {
        found = await view.goTo(text);
        if (!found && bibleSearch) found = await bibleSearch.run(text);
      } catch (error) {
        reportError(error, 'bible search');
      }
      if (!found && text.trim() !== '') search.classList.add('invalid');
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
