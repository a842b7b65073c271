// A grid of cards that behaves like the list: one tab stop, arrow keys by card
// and by row, type-ahead. Every card exists; the style sheet lets the browser
// skip drawing the ones off screen.
import { el } from './form.js';
import { createListCore } from './list-core.js';

export function createGrid({ label, renderCell, getLabel, onSelect, onActivate } = {}) {
  let cells = [];
  const core = createListCore({
    prefix: 'grid',
    className: 'grid',
    label,
    getLabel,
    onSelect,
    itemSelector: '.cell',
    showSelection(previous) {
      cells[previous]?.setAttribute('aria-selected', 'false');
      const cell = cells[core.selected];
      cell.setAttribute('aria-selected', 'true');
      cell.scrollIntoView({ block: 'nearest' });
    },
  });
  const { root } = core;

  function setItems(next) {
    core.items = next ?? [];
    core.selected = -1;
    root.replaceChildren();
    core.announce();
    root.scrollTop = 0;
    cells = core.items.map((item, index) => {
      const cell = el('div', 'cell');
      cell.id = core.itemId(index);
      cell.setAttribute('role', 'option');
      cell.setAttribute('aria-selected', 'false');
      cell.dataset.index = String(index);
      renderCell?.(cell, item, index);
      return cell;
    });
    root.append(...cells);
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

  const activate = (index) => onActivate?.(core.items[index], index);

  core.onKeys((event) => {
    if (core.items.length === 0) return false;
    const { selected } = core;
    const none = selected < 0;
    const from = none ? 0 : selected;
    let target;
    switch (event.key) {
      case 'ArrowRight': target = none ? 0 : selected + 1; break;
      case 'ArrowLeft': target = none ? 0 : selected - 1; break;
      case 'ArrowDown': target = none ? 0 : selected + columns(); break;
      case 'ArrowUp': target = none ? 0 : selected - columns(); break;
      case 'Home': target = 0; break;
      case 'End': target = core.items.length - 1; break;
      case 'PageDown': target = from + pageSize(); break;
      case 'PageUp': target = from - pageSize(); break;
      case 'Enter':
        if (none) return false;
        activate(selected);
        return true;
      default: {
        const index = core.typed(event, { space: true });
        if (index === null) return false;
        if (index !== -1) core.select(index);
        return true;
      }
    }
    core.select(target);
    return true;
  });

  core.onItemClicks(root, {
    click: (index) => core.select(index),
    dblclick: (index) => {
      core.select(index);
      activate(index);
    },
  });

  return core.face({ setItems });
}
