// A keyboard-first list with one tab stop. With a fixed row height it is windowed:
// only the rows in view (plus a margin of six on each side) exist in the page.
// Without one, `firstRows` draws that many rows (and any up to the selection) at
// once and the rest in batches on the following frames, so a long list of tall
// rows paints its top before the whole list is laid out.
import { el } from './form.js';
import { createListCore } from './list-core.js';

const MARGIN_ROWS = 6;

export function createListbox({
  label, rowHeight = null, renderRow, getLabel, onSelect, onActivate, onPick, pageKeys = true,
  firstRows = Infinity,
} = {}) {
  const windowed = Number.isFinite(rowHeight) && rowHeight > 0;
  const rows = new Map(); // index -> row element
  const marks = new Map(); // index -> Set of classes, so rows drawn later keep them
  const core = createListCore({
    prefix: 'lb',
    className: windowed ? 'listbox virtual' : 'listbox',
    label,
    getLabel,
    onSelect,
    itemSelector: '.row',
    showSelection(previous) {
      scrollToSelected();
      showRows(previous);
    },
  });
  const { root } = core;
  const inner = el('div', 'listbox-inner');
  root.append(inner);
  let empty = null;

  function makeRow(index) {
    const row = el('div', 'row');
    row.id = core.itemId(index);
    row.setAttribute('role', 'option');
    row.dataset.index = String(index);
    row.setAttribute('aria-selected', index === core.selected ? 'true' : 'false');
    if (windowed) {
      row.style.top = `${index * rowHeight}px`;
      row.style.height = `${rowHeight}px`;
    }
    for (const cls of marks.get(index) ?? []) row.classList.add(cls);
    renderRow?.(row, core.items[index], index);
    rows.set(index, row);
    return row;
  }

  function drawWindow() {
    if (!windowed || core.items.length === 0) return;
    const top = root.scrollTop;
    const height = root.clientHeight;
    const first = Math.max(0, Math.floor(top / rowHeight) - MARGIN_ROWS);
    const last = Math.min(core.items.length - 1, Math.ceil((top + height) / rowHeight) + MARGIN_ROWS);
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

  let drawn = 0; // rows 0..drawn-1 exist when the list is not windowed
  let laterFrame = 0;

  function drawUpTo(end) {
    const last = Math.min(end, core.items.length);
    if (last <= drawn) return;
    const fresh = document.createDocumentFragment();
    for (let index = drawn; index < last; index++) fresh.append(makeRow(index));
    drawn = last;
    inner.append(fresh);
  }

  function drawLater() {
    laterFrame = 0;
    drawUpTo(drawn + firstRows);
    if (drawn < core.items.length) laterFrame = requestAnimationFrame(drawLater);
  }

  function drawAll() {
    cancelAnimationFrame(laterFrame);
    laterFrame = 0;
    drawn = 0;
    drawUpTo(Math.max(firstRows, core.selected + 1 + firstRows));
    if (drawn < core.items.length) laterFrame = requestAnimationFrame(drawLater);
  }

  function scrollToSelected() {
    const { selected } = core;
    if (selected < 0) return;
    if (windowed) {
      const top = selected * rowHeight;
      const bottom = top + rowHeight;
      if (top < root.scrollTop) root.scrollTop = top;
      else if (bottom > root.scrollTop + root.clientHeight) root.scrollTop = bottom - root.clientHeight;
      drawWindow(); // the scroll event comes later; the row must exist now
    } else {
      drawUpTo(selected + 1 + firstRows);
      rows.get(selected)?.scrollIntoView({ block: 'nearest' });
    }
  }

  function showRows(previous) {
    rows.get(previous)?.setAttribute('aria-selected', 'false');
    rows.get(core.selected)?.setAttribute('aria-selected', 'true');
  }

  function setItems(next, { keepSelection = false } = {}) {
    core.items = next ?? [];
    const { items } = core;
    for (const row of rows.values()) row.remove();
    rows.clear();
    marks.clear();
    empty?.remove();
    empty = null;
    if (!keepSelection) {
      core.selected = -1;
      root.scrollTop = 0;
    }
    core.selected = Math.min(core.selected, items.length - 1);
    if (windowed) inner.style.height = `${items.length * rowHeight}px`;
    if (items.length === 0) {
      empty = el('div', 'listbox-empty', 'Nothing to show');
      root.append(empty);
    }
    if (windowed) drawWindow();
    else drawAll();
    showRows(-1);
    core.announce();
    scrollToSelected();
  }

  function pick(index, { always = false } = {}) {
    if (core.items.length === 0) return;
    const before = core.selected;
    core.select(index);
    const { selected } = core;
    if (selected >= 0 && (always || selected !== before)) onPick?.(core.items[selected], selected);
  }

  function pageSize() {
    const height = windowed ? rowHeight : (inner.scrollHeight / Math.max(1, core.items.length)) || 30;
    return Math.max(1, Math.floor(root.clientHeight / height) - 1);
  }

  function activate() {
    const { selected } = core;
    if (selected >= 0) onActivate?.(core.items[selected], selected);
  }

  core.onKeys((event) => {
    const { selected } = core;
    const none = selected < 0;
    switch (event.key) {
      case 'ArrowDown': pick(none ? 0 : selected + 1); return true;
      case 'ArrowUp': pick(none ? 0 : selected - 1); return true;
      case 'Home': pick(0); return true;
      case 'End': pick(core.items.length - 1); return true;
      case 'PageDown':
      case 'PageUp':
        if (!pageKeys) return false;
        pick((none ? 0 : selected) + (event.key === 'PageDown' ? 1 : -1) * pageSize());
        return true;
      case 'Enter':
        if (none) return false;
        activate();
        return true;
      case ' ':
        if (core.hasTypeAhead || none) return false;
        activate();
        return true;
      default: {
        const index = core.typed(event);
        if (index === null) return false;
        if (index !== -1) pick(index);
        return true;
      }
    }
  });

  core.onItemClicks(inner, {
    click: (index) => pick(index, { always: true }),
    dblclick: (index) => {
      core.select(index, { notify: true });
      activate();
    },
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

  return core.face({
    setItems,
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
  });
}
