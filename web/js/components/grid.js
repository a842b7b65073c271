// A grid of cards that behaves like the list: one tab stop, arrow keys by card
// and by row, type-ahead. Every card exists; the style sheet lets the browser
// skip drawing the ones off screen.
import { el } from './form.js';
import { createTypeAhead } from './typeahead.js';

let counter = 0;

export function createGrid({ label, renderCell, getLabel, onSelect, onActivate } = {}) {
  const id = `grid${++counter}`;
  const root = el('div', 'grid');
  root.id = id;
  root.tabIndex = 0;
  root.setAttribute('role', 'listbox');
  if (label) root.setAttribute('aria-label', label);
  const typeAhead = getLabel ? createTypeAhead(getLabel) : null;
  let items = [];
  let cells = [];
  let selected = -1;

  function setItems(next) {
    items = next ?? [];
    selected = -1;
    root.replaceChildren();
    root.removeAttribute('aria-activedescendant');
    root.scrollTop = 0;
    cells = items.map((item, index) => {
      const cell = el('div', 'cell');
      cell.id = `${id}-${index}`;
      cell.setAttribute('role', 'option');
      cell.setAttribute('aria-selected', 'false');
      cell.dataset.index = String(index);
      renderCell?.(cell, item, index);
      return cell;
    });
    root.append(...cells);
  }

  function select(index, { notify = true } = {}) {
    if (items.length === 0) return;
    const target = Math.max(0, Math.min(items.length - 1, index));
    if (target === selected && notify) return;
    cells[selected]?.setAttribute('aria-selected', 'false');
    selected = target;
    const cell = cells[selected];
    cell.setAttribute('aria-selected', 'true');
    cell.scrollIntoView({ block: 'nearest' });
    root.setAttribute('aria-activedescendant', cell.id);
    if (notify) onSelect?.(items[selected], selected);
  }

  function columns() {
    if (cells.length === 0) return 1;
    const top = cells[0].offsetTop;
    let count = 0;
    while (count < cells.length && cells[count].offsetTop === top) count++;
    return Math.max(1, count);
  }

  function pageSize() {
    const rowHeight = cells.length ? cells[0].offsetHeight + 8 : 100;
    return columns() * Math.max(1, Math.floor(root.clientHeight / rowHeight) - 1);
  }

  root.addEventListener('keydown', (event) => {
    if (event.metaKey || event.ctrlKey || event.altKey || event.isComposing) return;
    if (items.length === 0) return;
    const none = selected < 0;
    const from = none ? 0 : selected;
    let target = null;
    switch (event.key) {
      case 'ArrowRight': target = none ? 0 : selected + 1; break;
      case 'ArrowLeft': target = none ? 0 : selected - 1; break;
      case 'ArrowDown': target = none ? 0 : selected + columns(); break;
      case 'ArrowUp': target = none ? 0 : selected - columns(); break;
      case 'Home': target = 0; break;
      case 'End': target = items.length - 1; break;
      case 'PageDown': target = from + pageSize(); break;
      case 'PageUp': target = from - pageSize(); break;
      case 'Enter':
        if (none) return;
        event.preventDefault();
        onActivate?.(items[selected], selected);
        return;
      default: {
        const single = event.key.length === 1;
        if (!typeAhead || !single || (event.key === ' ' && !typeAhead.active)) return;
        event.preventDefault();
        const index = typeAhead.press(event.key, items, selected);
        if (index !== -1) select(index);
        return;
      }
    }
    event.preventDefault();
    select(target);
  });

  function cellIndex(event) {
    const cell = event.target.closest?.('.cell');
    return cell && root.contains(cell) ? Number(cell.dataset.index) : -1;
  }
  root.addEventListener('click', (event) => {
    const index = cellIndex(event);
    if (index < 0) return;
    root.focus({ preventScroll: true });
    select(index);
  });
  root.addEventListener('dblclick', (event) => {
    const index = cellIndex(event);
    if (index < 0) return;
    select(index);
    onActivate?.(items[index], index);
  });

  return {
    el: root,
    setItems,
    select,
    focus: () => root.focus({ preventScroll: true }),
    get selectedIndex() { return selected; },
    get selectedItem() { return selected >= 0 ? items[selected] : null; },
    get length() { return items.length; },
    get items() { return items; },
  };
}
