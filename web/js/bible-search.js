// Word search in the primary Bible version: the hits in a popup under the
// search box. Each search takes a number; closing the popup or a newer search
// makes an older answer stale, so it can never reopen the popup.
import { searchBible } from './api.js';
import { el } from './components/form.js';
import { createListbox } from './components/listbox.js';
import { placePopup } from './components/popup.js';
import { on } from './shortcuts.js';
import { searchHeadline } from './bible-rules.js';

const MIN_WIDTH = 360;
const errorText = (error) => (error instanceof Error ? error.message : String(error ?? 'Unknown error'));

export function createBibleSearch({ input, getTranslation, onPick }) {
  let seq = 0;
  let open = false;
  let offEscape = null;

  const popup = el('div', 'bible-search-popup');
  popup.hidden = true;
  const head = el('div', 'bible-search-head');
  head.setAttribute('role', 'status');
  const list = createListbox({
    label: 'Search results',
    renderRow: (row, hit) => {
      row.classList.add('hit');
      row.title = hit.text;
      row.append(el('span', 'hit-label', hit.label), el('span', 'hit-text', hit.text));
    },
    onActivate: (hit) => choose(hit),
  });
  popup.append(head, list.el);
  document.body.append(popup);

  function place() {
    popup.style.width = `${Math.max(MIN_WIDTH, input.getBoundingClientRect().width)}px`;
    placePopup(popup, input, list.el);
  }

  function show() {
    if (!open) {
      open = true;
      popup.hidden = false;
      offEscape = on('escape', () => {
        close();
        input.focus();
        return true;
      });
    }
    place();
  }

  function close() {
    seq++;
    if (!open) return;
    open = false;
    popup.hidden = true;
    offEscape?.();
    offEscape = null;
  }

  function choose(hit) {
    close();
    onPick?.(hit);
  }

  async function run(text) {
    const query = String(text ?? '').trim();
    const version = getTranslation?.();
    if (!query || !version) return false;
    const mine = ++seq;
    list.setItems([]);
    head.textContent = 'Searching…';
    show();
    let hits;
    try {
      hits = await searchBible(version, query);
    } catch (error) {
      if (mine === seq) {
        head.textContent = errorText(error);
        place();
      }
      return false;
    }
    if (mine !== seq) return false;
    const found = Array.isArray(hits) ? hits : [];
    head.textContent = searchHeadline(found.length, query);
    list.setItems(found);
    if (found.length) list.select(0, { notify: false });
    place();
    return found.length > 0;
  }

  input.addEventListener('input', () => close());
  input.addEventListener('keydown', (event) => {
    if (event.key !== 'ArrowDown' || event.isComposing || !open || list.length === 0) return;
    event.preventDefault();
    list.focus();
  });
  list.el.addEventListener('keydown', (event) => {
    if (event.key === 'Tab') close();
  });
  document.addEventListener('mousedown', (event) => {
    if (open && !popup.contains(event.target) && event.target !== input) close();
  }, true);

  return {
    run,
    close,
    get isOpen() { return open; },
    focusResults: () => list.focus(),
  };
}
