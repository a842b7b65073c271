// A keyboard-first list with one tab stop. With a fixed row height it is windowed:
// only the rows in view (plus a margin of six on each side) exist in the page.
import { el } from './form.js';
import { createTypeAhead } from './typeahead.js';

const MARGIN_ROWS = 6;
let counter = 0;

export function createListbox({
  label, rowHeight = null, renderRow, getLabel, onSelect, onActivate, onPick, pageKeys = true,
} = {}) {
  const id = `lb${++counter}`;
  const windowed = Number.isFinite(rowHeight) && rowHeight > 0;
  const root = el('div', windowed ? 'listbox virtual' : 'listbox');
  root.id = id;
  root.tabIndex = 0;
  root.setAttribute('role', 'listbox');
  if (label) root.setAttribute('aria-label', label);
  const inner = el('div', 'listbox-inner');
  root.append(inner);

  const typeAhead = getLabel ? createTypeAhead(getLabel) : null;
  let items = [];
  let selected = -1;
  const rows = new Map(); // index -> row element
  const marks = new Map(); // index -> Set of classes, so rows drawn later keep them
  let empty = null;

  function makeRow(index) {
    const row = el('div', 'row');
    row.id = `${id}-${index}`;
    row.setAttribute('role', 'option');
    row.dataset.index = String(index);
    row.setAttribute('aria-selected', index === selected ? 'true' : 'false');
    if (windowed) {
      row.style.top = `${index * rowHeight}px`;
      row.style.height = `${rowHeight}px`;
    }
    for (const cls of marks.get(index) ?? []) row.classList.add(cls);
    renderRow?.(row, items[index], index);
    rows.set(index, row);
    return row;
  }

  function drawWindow() {
    if (!windowed || items.length === 0) return;
    const top = root.scrollTop;
    const height = root.clientHeight;
    const first = Math.max(0, Math.floor(top / rowHeight) - MARGIN_ROWS);
    const last = Math.min(items.length - 1, Math.ceil((top + height) / rowHeight) + MARGIN_ROWS);
    for (const [index, row] of rows) {
      if (index < first || index > last) {
        row.remove();
        rows.delete(index);
      }
    }
    const fresh = document.createDocumentFragment();
    for (let index = first; index <= last; index++) {
      if (!rows.has(index)) fresh.append(makeRow(index));
    }
    inner.append(fresh);
  }

  function drawAll() {
    const fresh = document.createDocumentFragment();
    for (let index = 0; index < items.length; index++) fresh.append(makeRow(index));
    inner.append(fresh);
  }

  function scrollToSelected() {
    if (selected < 0) return;
    if (windowed) {
      const top = selected * rowHeight;
      const bottom = top + rowHeight;
      if (top < root.scrollTop) root.scrollTop = top;
      else if (bottom > root.scrollTop + root.clientHeight) root.scrollTop = bottom - root.clientHeight;
      drawWindow(); // the scroll event comes later; the row must exist now
    } else {
      rows.get(selected)?.scrollIntoView({ block: 'nearest' });
    }
  }

  function showSelection(previous) {
    rows.get(previous)?.setAttribute('aria-selected', 'false');
    rows.get(selected)?.setAttribute('aria-selected', 'true');
    if (selected >= 0) root.setAttribute('aria-activedescendant', `${id}-${selected}`);
    else root.removeAttribute('aria-activedescendant');
  }

  function setItems(next, { keepSelection = false } = {}) {
    items = next ?? [];
    for (const row of rows.values()) row.remove();
    rows.clear();
    marks.clear();
    empty?.remove();
    empty = null;
    if (!keepSelection) {
      selected = -1;
      root.scrollTop = 0;
    }
    selected = Math.min(selected, items.length - 1);
    if (windowed) inner.style.height = `${items.length * rowHeight}px`;
    if (items.length === 0) {
      empty = el('div', 'listbox-empty', 'Nothing to show');
      root.append(empty);
    }
    if (windowed) drawWindow();
    else drawAll();
    showSelection(-1);
    scrollToSelected();
  }

  function select(index, { notify = true } = {}) {
    if (items.length === 0) return;
    const target = Math.max(0, Math.min(items.length - 1, index));
    if (target === selected && notify) return;
    const previous = selected;
    selected = target;
    scrollToSelected();
    showSelection(previous);
    if (notify) onSelect?.(items[selected], selected);
  }

  function pick(index, { always = false } = {}) {
    if (items.length === 0) return;
    const before = selected;
    select(index);
    if (selected >= 0 && (always || selected !== before)) onPick?.(items[selected], selected);
  }

  function pageSize() {
    const height = windowed ? rowHeight : (inner.scrollHeight / Math.max(1, items.length)) || 30;
    return Math.max(1, Math.floor(root.clientHeight / height) - 1);
  }

  function activate() {
    if (selected >= 0) onActivate?.(items[selected], selected);
  }

  root.addEventListener('keydown', (event) => {
    if (event.metaKey || event.ctrlKey || event.altKey || event.isComposing) return;
    const none = selected < 0;
    let handled = true;
    switch (event.key) {
      case 'ArrowDown': pick(none ? 0 : selected + 1); break;
      case 'ArrowUp': pick(none ? 0 : selected - 1); break;
      case 'Home': pick(0); break;
      case 'End': pick(items.length - 1); break;
      case 'PageDown':
      case 'PageUp':
        if (!pageKeys) return;
        pick((none ? 0 : selected) + (event.key === 'PageDown' ? 1 : -1) * pageSize());
        break;
      case 'Enter':
        if (none) return;
        activate();
        break;
      case ' ':
        if (typeAhead || none) return;
        activate();
        break;
      default:
        if (!typeAhead || event.key.length !== 1 || [...event.key].length !== 1) { handled = false; break; }
        {
          const index = typeAhead.press(event.key, items, selected);
          if (index !== -1) pick(index);
        }
    }
    if (handled) event.preventDefault();
  });

  function rowIndex(event) {
    const row = event.target.closest?.('.row');
    return row && inner.contains(row) ? Number(row.dataset.index) : -1;
  }
  root.addEventListener('click', (event) => {
    const index = rowIndex(event);
    if (index < 0) return;
    root.focus({ preventScroll: true });
    pick(index, { always: true });
  });
  root.addEventListener('dblclick', (event) => {
    const index = rowIndex(event);
    if (index < 0) return;
    select(index, { notify: true });
    activate();
  });

  let resizeWatch = null;
  if (windowed) {
    root.addEventListener('scroll', drawWindow, { passive: true });
    if (typeof ResizeObserver === 'function') {
      resizeWatch = new ResizeObserver(() => drawWindow());
      resizeWatch.observe(root);
    }
  }

  setItems([]);

  return {
    el: root,
    setItems,
    select,
    focus: () => root.focus({ preventScroll: true }),
    get selectedIndex() { return selected; },
    get selectedItem() { return selected >= 0 ? items[selected] : null; },
    get length() { return items.length; },
    get items() { return items; },
    markRow(index, className, on) {
      if (!marks.has(index)) marks.set(index, new Set());
      if (on) marks.get(index).add(className);
      else marks.get(index).delete(className);
      rows.get(index)?.classList.toggle(className, !!on);
    },
    destroy() {
      resizeWatch?.disconnect();
      resizeWatch = null;
    },
  };
}
