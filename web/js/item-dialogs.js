// The dialogs that add or edit one run-sheet item: a song, a Bible passage, a
// text slide, a clock and a timer. Each checks what was typed and hands the
// item's payload to `onSave` (or the chosen song to `onPick`).
import * as api from './api.js';
import { el, field, input, textarea } from './components/form.js';
import { errorText, openFormDialog } from './components/form-dialog.js';
import { createLanguageSelect } from './components/language-select.js';
import { createListbox } from './components/listbox.js';
import { createSelect } from './components/select.js';
import { onCloseFlush } from './shell/close-guard.js';
import {
  biblePayload, durationFrom, passageLabel, passageOf, referenceText, setLang,
} from './event-logic.js';

const ROW_HEIGHT = 30;

function choice(label, options, value, onChange) {
  const select = createSelect({ label, onChange });
  select.setOptions(options);
  select.setValue(value);
  return select;
}

function hint(text) {
  return el('p', 'form-hint', text);
}

// Each picker searches as a caller of its own, so that neither the Songs tab's
// searches nor an earlier picker's stop its searches.
let pickersOpened = 0;

export function openSongPicker({ onPick }) {
  let seq = 0;
  const caller = `song-picker-${++pickersOpened}`;
  const box = input('song-picker-search', '', 'Search title or lyrics');
  const list = createListbox({
    label: 'Songs',
    rowHeight: ROW_HEIGHT,
    getLabel: (song) => song.title,
    renderRow: (row, song) => {
      const title = el('span', 'song-title', song.title);
      setLang(title, song.lang);
      row.append(title);
    },
    onActivate: () => form.run(),
  });
  const frame = el('div', 'picker-list');
  frame.append(list.el);

  async function searchNow() {
    const mine = ++seq;
    try {
      const hits = await api.searchSongs(box.value, null, caller);
      if (mine === seq) list.setItems(Array.isArray(hits) ? hits : []);
    } catch (failure) {
      if (mine === seq) form.fail(errorText(failure));
    }
  }

  const form = openFormDialog({
    title: 'Add song',
    confirmLabel: 'Add song',
    enter: false,
    build: (body) => body.append(field('Find a song', 'song-picker-search', box), frame),
    submit: async (f) => {
      const song = list.selectedItem;
      if (!song) return f.fail('Choose a song from the list.');
      await onPick?.(song);
      return true;
    },
  });
  box.addEventListener('input', () => {
    form.clearError();
    searchNow();
  });
  box.addEventListener('keydown', (event) => {
    if (event.isComposing || (event.key !== 'ArrowDown' && event.key !== 'Enter')) return;
    event.preventDefault();
    list.focus();
    if (list.selectedIndex < 0 && list.length > 0) list.select(0, { notify: false });
  });
  searchNow();
  box.focus();
  return form;
}

/**
 * The Bible library's version chooser when that module is shipped, else a plain
 * choice of up to three of the installed versions.
 */
export function createVersionChoice({ versions, use = () => null, live = false, onChange }) {
  const createVersionSelect = use('bible-library', 'createVersionSelect');
  if (createVersionSelect) return createVersionSelect({ versions, live, onChange });
  const select = createSelect({ label: 'Bible versions (choose up to three)', multi: true, max: 3, onChange });
  select.setOptions(versions.map((v) => ({ value: v.id, label: v.abbr, short: v.abbr, sub: v.name, lang: v.lang })));
  return select;
}

/** `use` finds the Bible library's version chooser and its Bibles dialog, when those are shipped. */
export function openBibleDialog({ versions = [], defaultTranslations = [], item = null, onSave, use = () => null }) {
  if (!versions.length) {
    use('bible-library', 'openBibleDownloads')?.(versions);
    return null;
  }
  const installed = (ids) => (ids ?? []).filter((id) => versions.some((v) => v.id === id));
  let chosen = installed(item?.translations);
  if (!chosen.length) chosen = installed(defaultTranslations);
  if (!chosen.length) chosen = [versions[0].id];

  const picker = createVersionChoice({
    versions,
    use,
    onChange: (ids) => {
      chosen = ids;
      check();
    },
  });
  picker.setValue(chosen);

  const ref = input('bible-item-ref', '', 'e.g. John 3:16-18, or John 3 for the whole chapter');
  const status = el('p', 'form-hint bible-item-status');
  let found = null;
  let seq = 0;

  async function check() {
    const mine = ++seq;
    found = null;
    status.replaceChildren();
    const text = ref.value;
    if (text.trim() === '') return;
    try {
      const parsed = await api.parseReference(chosen[0], text);
      if (mine !== seq) return;
      if (!parsed) {
        status.textContent = 'Not found. Try a book name and chapter, like John 3:16.';
        return;
      }
      const passage = passageOf(parsed);
      const last = parsed.verse_end ?? parsed.verse ?? null;
      const verses = await api.biblePassage(chosen, parsed.book, parsed.chapter, parsed.verse ?? null, last);
      if (mine !== seq) return;
      if (!Array.isArray(verses) || verses.length === 0) {
        status.textContent = 'That verse does not exist.';
        return;
      }
      found = passage;
      const { label, count } = passageLabel(verses);
      status.append(el('b', null, label), count);
    } catch (failure) {
      if (mine === seq) status.textContent = errorText(failure);
    }
  }

  const form = openFormDialog({
    title: item ? 'Edit Bible passage' : 'Add Bible passage',
    confirmLabel: item ? 'Save' : 'Add passage',
    build: (body) => body.append(field('Versions', null, picker.el), field('Reference', 'bible-item-ref', ref), status),
    submit: async (f) => {
      if (!found) await check();
      if (!found) return f.fail('Type a Bible reference first.', ref);
      await onSave?.(biblePayload(chosen, found));
      return true;
    },
  });
  ref.addEventListener('input', () => check());

  if (item) {
    const first = chosen[0];
    api.bibleBooks(first).then((books) => (books ?? []).find((b) => b.usfm === item.book)?.name, () => null)
      .then((name) => {
        if (ref.value !== '') return; // the operator typed meanwhile
        ref.value = referenceText(name ?? item.book ?? '', item.chapter, item.verse_start, item.verse_end);
        check();
      });
  }
  ref.focus();
  return form;
}

export async function openTextDialog({ item = null, defaultLang = 'en', onSave }) {
  let existing = [];
  try {
    const langs = await api.songLanguages();
    if (Array.isArray(langs)) existing = langs;
  } catch {
    // The chooser still offers the common languages.
  }
  const titleBox = input('text-item-title', item?.custom_title ?? '', 'Optional, shown in the run sheet');
  const body = textarea('text-item-body', item?.body ?? '');
  body.placeholder = 'Type the text to show, e.g. a welcome message or announcement.';
  let lang = item?.lang || defaultLang || 'en';
  const chooseLang = (code) => {
    lang = code || 'en';
    setLang(body, lang);
  };
  chooseLang(lang);
  const language = createLanguageSelect({ label: 'Language', value: lang, existing, onChange: chooseLang });

  // Closing the program with text typed in keeps it, as the button would.
  let typed = false;
  for (const node of [titleBox, body]) node.addEventListener('input', () => { typed = true; });
  const stopFlush = onCloseFlush(() => (typed && body.value.trim() !== '' ? form.run() : undefined));
  const form = openFormDialog({
    title: item ? 'Edit text slide' : 'Add text slide',
    confirmLabel: item ? 'Save' : 'Add slide',
    wide: true,
    enter: false,
    onClose: () => stopFlush(),
    build: (box) => box.append(
      field('Title', 'text-item-title', titleBox),
      field('Language', null, language.el),
      field('Text', null, body),
      hint('A blank line starts a new slide. Start a slide with #Heading to give it a coloured label.'),
    ),
    submit: async (f) => {
      if (body.value.trim() === '') return f.fail('Type the text for the slide.', body);
      await onSave?.({ kind: 'slide', title: titleBox.value, lang, body: body.value });
      return true;
    },
  });
  body.closest('.modal')?.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && (event.ctrlKey || event.metaKey) && !event.isComposing) {
      event.preventDefault();
      form.run();
    }
  });
  (item ? body : titleBox).focus();
  return form;
}

export function openClockDialog({ item = null, onSave }) {
  const titleBox = input('clock-item-title', item?.custom_title ?? '', 'Optional, shown above the time');
  let format = item?.clock_format === '12h' ? '12h' : '24h';
  let seconds = !!item?.show_seconds;
  const formatChoice = choice('Format', [
    { value: '24h', label: '24-hour (13:30)' }, { value: '12h', label: '12-hour (1:30 PM)' },
  ], format, (v) => { format = v; });
  const secondsChoice = choice('Seconds', [
    { value: false, label: 'Hide seconds' }, { value: true, label: 'Show seconds' },
  ], seconds, (v) => { seconds = v; });
  const form = openFormDialog({
    title: item ? 'Edit clock' : 'Add clock',
    confirmLabel: item ? 'Save' : 'Add clock',
    build: (box) => box.append(
      field('Title (optional)', 'clock-item-title', titleBox),
      field('Format', null, formatChoice.el),
      field('Seconds', null, secondsChoice.el),
    ),
    submit: async () => {
      await onSave?.({ kind: 'clock', title: titleBox.value, clock_format: format, show_seconds: seconds });
      return true;
    },
  });
  titleBox.focus();
  return form;
}

const TIMER_HINTS = {
  down: 'Start, pause and reset it from the Slides pane while it is live.',
  until: 'Runs by itself and keeps counting however you change slides. It stops at 00:00.',
  up: 'Starts at 0:00 when you press Start. Pause and reset from the Slides pane.',
};

export function openTimerDialog({ item = null, onSave }) {
  let mode = ['down', 'until', 'up'].includes(item?.timer_mode) ? item.timer_mode : 'down';
  const total = Number.isInteger(item?.duration_secs) ? item.duration_secs : 300;
  const minutes = input('timer-item-minutes', String(Math.floor(total / 60)));
  const seconds = input('timer-item-seconds', String(total % 60));
  for (const box of [minutes, seconds]) {
    box.inputMode = 'numeric';
    box.maxLength = 4;
  }
  const target = input('timer-item-target', item?.target_time ?? '', 'HH:MM, 24-hour, e.g. 10:30');
  const titleBox = input('timer-item-title', item?.custom_title ?? '', 'Optional, e.g. Service starts in');
  const duration = el('div', 'field-row');
  duration.append(field('Minutes', 'timer-item-minutes', minutes), field('Seconds', 'timer-item-seconds', seconds));
  const until = field('Counts down to (today)', 'timer-item-target', target);
  const help = hint('');
  const draw = () => {
    duration.hidden = mode !== 'down';
    until.hidden = mode !== 'until';
    help.textContent = TIMER_HINTS[mode];
  };
  const type = choice('Type', [
    { value: 'down', label: 'Countdown for a set time' },
    { value: 'until', label: 'Countdown to a clock time' },
    { value: 'up', label: 'Stopwatch (count up)' },
  ], mode, (v) => {
    mode = v;
    draw();
  });
  draw();

  const form = openFormDialog({
    title: item ? 'Edit timer' : 'Add timer',
    confirmLabel: item ? 'Save' : 'Add timer',
    build: (box) => box.append(field('Type', null, type.el), duration, until, field('Title (optional)', 'timer-item-title', titleBox), help),
    submit: async (f) => {
      const payload = { kind: 'timer', title: titleBox.value, timer_mode: mode };
      if (mode === 'down') {
        const secs = durationFrom(minutes.value, seconds.value);
        if (secs === null) return f.fail('Use whole numbers for minutes and seconds.', minutes);
        payload.duration_secs = secs;
      } else if (mode === 'until') {
        payload.target_time = target.value.trim();
      }
      await onSave?.(payload);
      return true;
    },
  });
  (mode === 'until' ? target : minutes).focus();
  return form;
}
