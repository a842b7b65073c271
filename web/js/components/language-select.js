// The language drop-down of the song editor and of other dialogs, with an
// "Other language" choice that opens a searchable picker of further languages.
// Languages are shown by their English names; every code picked through
// "Other language" is remembered for later dialogs.
import { getJson, setJson } from '../prefs.js';
import { COMMON_LANGS, el, input, languageName } from './form.js';
import { createListbox } from './listbox.js';
import { openModal } from './modal.js';
import { createSelect } from './select.js';

export { COMMON_LANGS };

export const MORE_LANGS = [
  'gu', 'pa', 'mr', 'ur', 'or', 'as', 'ne', 'si', 'sa', 'ar', 'he', 'fa', 'es', 'fr', 'de', 'it', 'pt', 'ru', 'uk',
  'pl', 'nl', 'sv', 'da', 'fi', 'el', 'tr', 'zh', 'ja', 'ko', 'th', 'vi', 'id', 'ms', 'tl', 'sw', 'am', 'af', 'zu',
  'yo', 'ha',
];

const CUSTOM_KEY = 'customLangs';
// The drop-down's value for "Other language"; no language code can look like it.
const OTHER = '\u0000other';

function customLangs() {
  const saved = getJson(CUSTOM_KEY, []);
  return Array.isArray(saved) ? saved.filter((code) => typeof code === 'string' && code !== '') : [];
}

export function saveLanguage(code) {
  const list = customLangs();
  if (!list.includes(code)) setJson(CUSTOM_KEY, [...list, code]);
}

/** The codes the drop-down offers, without repeats, in the order they are listed. */
export function languageChoices(existing = [], custom = [], value = '') {
  const codes = [];
  for (const code of [...COMMON_LANGS, ...existing, ...custom, value]) {
    if (typeof code === 'string' && code !== '' && !codes.includes(code)) codes.push(code);
  }
  return codes;
}

const pickerLanguages = () => [...MORE_LANGS, ...COMMON_LANGS]
  .map((code) => ({ code, name: languageName(code) }))
  .sort((a, b) => a.name.localeCompare(b.name, 'en'));

/**
 * The picker's rows for a search text: names containing it or codes starting
 * with it; a two- or three-letter code that no row has is offered as is.
 */
export function pickerRows(query, languages = pickerLanguages()) {
  const q = String(query ?? '').trim().toLowerCase();
  const rows = q === ''
    ? [...languages]
    : languages.filter((row) => row.name.toLowerCase().includes(q) || row.code.startsWith(q));
  if (/^[a-z]{2,3}$/.test(q) && !rows.some((row) => row.code === q)) rows.push({ code: q, name: `Use code "${q}"` });
  return rows;
}

export function openLanguagePicker({ onPick, onCancel } = {}) {
  const languages = pickerLanguages();
  let picked = false;
  let close = () => {};
  let search = null;
  const list = createListbox({
    label: 'Languages',
    getLabel: (row) => row.name,
    renderRow: (row, item) => {
      row.classList.add('lang-row');
      row.append(el('span', 'lang-name', item.name), el('span', 'lang-code', item.code));
    },
    onActivate: () => pick(),
  });

  function pick() {
    const row = list.selectedItem;
    if (!row) return;
    picked = true;
    close();
    onPick?.(row.code.toLowerCase());
  }

  function filter() {
    list.setItems(pickerRows(search.value, languages));
    list.select(0, { notify: false });
  }

  close = openModal({
    title: 'Other language',
    build: (body) => {
      search = input('lang-search', '', 'Type a language name or code, e.g. Gujarati or gu');
      search.setAttribute('aria-label', 'Search languages');
      search.addEventListener('input', filter);
      search.addEventListener('keydown', (event) => {
        if (event.key !== 'ArrowDown' || event.isComposing) return;
        event.preventDefault();
        list.focus();
      });
      list.el.classList.add('lang-list');
      body.append(search, list.el);
      filter();
    },
    onEnter: () => pick(),
    actions: [
      { label: 'Cancel', onClick: (done) => done() },
      { label: 'Use language', primary: true, onClick: () => pick() },
    ],
    onClose: () => {
      if (!picked) onCancel?.();
    },
  });
  return close;
}

/**
 * A drop-down of languages. Choosing "Other language" keeps the shown choice and
 * opens the picker; a code picked there is remembered, added, shown and passed on.
 */
export function createLanguageSelect({ label, value = '', existing = [], onChange } = {}) {
  let current = value ?? '';
  let extra = [];
  const select = createSelect({
    label,
    onChange: (chosen) => {
      if (chosen !== OTHER) {
        current = chosen;
        onChange?.(chosen);
        return;
      }
      select.setValue(current);
      openLanguagePicker({
        onPick: (code) => {
          saveLanguage(code);
          if (!extra.includes(code)) extra = [...extra, code];
          setValue(code);
          onChange?.(code);
        },
      });
    },
  });

  function setValue(code) {
    current = code ?? '';
    const codes = languageChoices(existing, [...customLangs(), ...extra], current);
    select.setOptions([
      ...codes.map((c) => ({ value: c, label: languageName(c) })),
      { value: OTHER, label: 'Other language' },
    ]);
    select.setValue(current);
  }

  setValue(current);
  return {
    el: select.el,
    setValue,
    get value() {
      return current;
    },
  };
}
