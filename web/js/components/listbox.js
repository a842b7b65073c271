// A keyboard-first list with one tab stop. With a fixed row height it is windowed:
// only the rows in view (plus a margin of six on each side) exist in the page.
// With `measuredRows` (rows of any height) it is windowed too: the rows in view
// and half a view above and below exist, in the flow between two paddings that
// stand for the others; each row is measured once drawn and the others are
// taken at the mean height (`rowGuess` before any is measured). Otherwise every
// row exists.
import { el } from './form.js';
import { createListCore } from './list-core.js';
import { createRowHeights } from './row-heights.js';
import { afterNextFrame } from '../next-frame.js';

const MARGIN_ROWS = 6;
// Rows drawn while a measured list has no size (its tab is hidden): measured once it shows.
const UNSIZED_ROWS = 12;

export function createListbox({
  label, rowHeight = null, renderRow, getLabel, onSelect, onActivate, onPick, pageKeys = true,
  measuredRows = false, rowGuess = 60,
} = {}) {
  const windowed = Number.isFinite(rowHeight) && rowHeight > 0;
  const measured = !windowed && measuredRows;
  const heights = measured ? createRowHeights(rowGuess) : null;
  const rows = new Map(); // index -> row element
  // A drawn row whose height changes later (a font that arrives after it was
  // measured) is measured again, the row at the top of the view staying there.
  // The observer also reports every row once as it starts watching it: a row
  // whose height is the one measured needs nothing.
  const remeasure = (row) => {
    const index = Number(row.dataset.index);
    const now = row.getBoundingClientRect().height;
    return now > 0 && rows.get(index) === row && heights.has(index) && Math.abs(now - heights.height(index)) >= 0.5;
  };
  const rowWatch = measured && typeof ResizeObserver === 'function'
    ? new ResizeObserver((entries) => {
      if (entries.some((entry) => remeasure(entry.target))) redrawSoon({ recheck: true });
    }) : null;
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
    if (windowed || measured) {
      // Only some rows exist: each tells where it stands among all of them.
      row.setAttribute('aria-setsize', String(core.items.length));
      row.setAttribute('aria-posinset', String(index + 1));
    }
    if (windowed) {
      row.style.top = `${index * rowHeight}px`;
      row.style.height = `${rowHeight}px`;
    }
    for (const cls of marks.get(index) ?? []) row.classList.add(cls);
    renderRow?.(row, core.items[index], index);
    rows.set(index, row);
    rowWatch?.observe(row);
    return row;
  }

  function dropRow(index, row) {
    rowWatch?.unobserve(row);
    row.remove();
    rows.delete(index);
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

  function drawAll() {
    const fresh = document.createDocumentFragment();
    for (let index = 0; index < core.items.length; index++) fresh.append(makeRow(index));
    inner.append(fresh);
  }

  // Measured rows: those of first..last exist, in order, between the paddings.
  let first = 0;
  let last = -1;

  function placeRows(from, to) {
    for (const [index, row] of rows) {
      if (index < from || index > to) dropRow(index, row);
    }
    if (rows.size === 0) {
      first = from;
      last = from - 1;
    }
    if (from < first) {
      const before = document.createDocumentFragment();
      for (let index = from; index < first; index++) before.append(makeRow(index));
      inner.prepend(before);
      first = from;
    }
    first = Math.max(first, from);
    last = Math.min(last, to);
    if (to > last) {
      const after = document.createDocumentFragment();
      for (let index = last + 1; index <= to; index++) after.append(makeRow(index));
      inner.append(after);
      last = to;
    }
  }

  function pad() {
    inner.style.paddingTop = `${heights.offset(first)}px`;
    inner.style.paddingBottom = `${Math.max(0, heights.total() - heights.offset(last + 1))}px`;
  }

  // Draws the rows around the view (with `margins`, half a view above and below
  // it too) and measures those not measured yet. The row `anchor` (by default
  // the one at the top of the view) keeps its place in the view (`offset` px
  // below its top, by default where it is) while estimated heights become
  // measured ones.
  function drawMeasured(anchor = null, offset = null, { margins = true } = {}) {
    const count = core.items.length;
    if (!measured || count === 0) return;
    const view = root.clientHeight;
    if (view === 0) {
      const from = Math.max(0, Math.min(core.selected, count - 1));
      placeRows(from, Math.min(count - 1, from + UNSIZED_ROWS - 1));
      pad();
      return;
    }
    for (let pass = 0; pass < 4; pass++) {
      const top = root.scrollTop;
      const at = anchor ?? heights.indexAt(top);
      const inView = pass === 0 && offset !== null ? offset : heights.offset(at) - top;
      const span = margins ? heights.range(top - view / 2, top + view * 1.5) : heights.range(top, top + view);
      placeRows(span.first, span.last);
      const unmeasured = [...rows].filter(([index]) => !heights.has(index));
      for (const [index, row] of unmeasured) heights.set(index, row.getBoundingClientRect().height);
      pad();
      const want = Math.max(0, heights.offset(at) - inView);
      if (Math.abs(want - top) >= 1) root.scrollTop = want;
      if (unmeasured.length === 0 && Math.abs(root.scrollTop - top) < 1) return;
    }
  }

  // New rows: those in view are laid out for the first frame, and those beyond
  // it, which only a scroll shows, once it is drawn.
  let marginsAsked = false;
  function drawNewRows() {
    drawMeasured(null, null, { margins: false });
    if (marginsAsked || root.clientHeight === 0) return;
    marginsAsked = true;
    afterNextFrame(() => {
      marginsAsked = false;
      drawMeasured();
    });
  }

  // Size changes are met on the next frame: rows drawn and scrolled from inside a
  // resize observer would change the observed sizes again within the same frame.
  let redrawFrame = 0;
  let forgetAll = false;
  let recheckRows = false;
  function redrawSoon({ forget = false, recheck = false } = {}) {
    forgetAll ||= forget;
    recheckRows ||= recheck;
    if (!redrawFrame) redrawFrame = requestAnimationFrame(redrawNow);
  }

  function redrawNow() {
    redrawFrame = 0;
    const top = root.scrollTop;
    const at = heights.indexAt(top);
    const inView = heights.offset(at) - top;
    if (forgetAll) {
      // At another width the rows wrap otherwise: each is measured again.
      heights.forget();
    } else if (recheckRows) {
      for (const [index, row] of rows) if (remeasure(row)) heights.set(index, row.getBoundingClientRect().height);
    }
    forgetAll = false;
    recheckRows = false;
    if (at >= 0) drawMeasured(at, inView);
    else drawMeasured();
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
    } else if (measured) {
      // Estimated heights above it may turn out otherwise once drawn: again until it stays.
      for (let pass = 0; pass < 3 && root.clientHeight > 0; pass++) {
        const top = heights.offset(selected);
        const bottom = top + heights.height(selected);
        const want = top < root.scrollTop ? top
          : bottom > root.scrollTop + root.clientHeight ? Math.min(top, bottom - root.clientHeight) : root.scrollTop;
        if (Math.abs(want - root.scrollTop) < 1 && rows.has(selected)) break;
        root.scrollTop = want;
        drawMeasured(selected);
      }
      if (!rows.has(selected)) drawMeasured(selected);
    } else {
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
    for (const [index, row] of rows) dropRow(index, row);
    marks.clear();
    empty?.remove();
    empty = null;
    if (!keepSelection) {
      core.selected = -1;
      root.scrollTop = 0;
    }
    core.selected = Math.min(core.selected, items.length - 1);
    if (windowed) inner.style.height = `${items.length * rowHeight}px`;
    if (measured) {
      heights.reset(items.length);
      first = 0;
      last = -1;
      pad();
    }
    if (items.length === 0) {
      empty = el('div', 'listbox-empty', 'Nothing to show');
      root.append(empty);
    }
    if (windowed) drawWindow();
    else if (measured) drawNewRows();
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
    const height = windowed ? rowHeight
      : measured ? heights.estimate() : (inner.scrollHeight / Math.max(1, core.items.length)) || 30;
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
  } else if (measured) {
    root.addEventListener('scroll', () => drawMeasured(), { passive: true });
    let width = 0;
    if (typeof ResizeObserver === 'function') {
      resizeWatch = new ResizeObserver(([entry]) => {
        const now = entry.contentRect.width;
        if (now === 0) return; // hidden: the rows keep their heights
        redrawSoon({ forget: width !== 0 && now !== width });
        width = now;
      });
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
      rowWatch?.disconnect();
      cancelAnimationFrame(redrawFrame);
    },
  });
}
