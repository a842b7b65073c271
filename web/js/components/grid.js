// A grid of cards that behaves like the list: one tab stop, arrow keys by card
// and by row, type-ahead. It is windowed: only the rows in view (plus a margin
// of two on each side) and the selected card exist in the page, placed over a
// spacer as tall as every row. The column count follows the grid's width, and
// every card is as tall as the first one measured at that width.
import { el } from './form.js';
import { createListCore } from './list-core.js';

const MARGIN_ROWS = 2;
const GAP = 8; // between cards, as the style sheet's padding around them
const MIN_CARD_WIDTH = 104;

export function createGrid({ label, renderCell, getLabel, onSelect, onActivate } = {}) {
  const cards = new Map(); // index -> card element
  const core = createListCore({
    prefix: 'grid',
    className: 'grid',
    label,
    getLabel,
    onSelect,
    itemSelector: '.cell',
    showSelection(previous) {
      cards.get(previous)?.setAttribute('aria-selected', 'false');
      scrollToSelected();
      cards.get(core.selected)?.setAttribute('aria-selected', 'true');
    },
  });
  const { root } = core;
  const inner = el('div', 'grid-inner');
  root.append(inner);

  // The layout at the current width; `pitch` 0 while the grid has no width (hidden).
  let columns = 1;
  let cardWidth = 0;
  let pitch = 0;
  let laidOutWidth = -1;

  const rowCount = () => Math.ceil(core.items.length / columns);

  function place(card, index) {
    card.style.top = `${Math.floor(index / columns) * pitch}px`;
    card.style.left = `${(index % columns) * (cardWidth + GAP)}px`;
    card.style.width = `${cardWidth}px`;
  }

  function makeCard(index) {
    const card = el('div', 'cell');
    card.id = core.itemId(index);
    card.setAttribute('role', 'option');
    card.setAttribute('aria-selected', index === core.selected ? 'true' : 'false');
    card.dataset.index = String(index);
    renderCell?.(card, core.items[index], index);
    place(card, index);
    cards.set(index, card);
    inner.append(card);
    return card;
  }

  const cardAt = (index) => cards.get(index) ?? makeCard(index);

  // Columns from the width, the row pitch from a card drawn at that width, then
  // every existing card moved to its place.
  function layout(again = true) {
    laidOutWidth = root.clientWidth;
    const width = inner.clientWidth;
    if (width <= 0 || core.items.length === 0) {
      pitch = 0;
      inner.style.height = '0px';
      return;
    }
    columns = Math.max(1, Math.floor((width + GAP) / (MIN_CARD_WIDTH + GAP)));
    cardWidth = (width - GAP * (columns - 1)) / columns;
    const sample = cards.values().next().value ?? cardAt(Math.max(0, core.selected));
    sample.style.width = `${cardWidth}px`;
    pitch = Math.max(1, sample.offsetHeight) + GAP;
    inner.style.height = `${rowCount() * pitch - GAP}px`;
    for (const [index, card] of cards) place(card, index);
    // A scroll bar that came or went with the new height changes the width once more.
    if (again && inner.clientWidth !== width) layout(false);
  }

  function drawWindow() {
    if (pitch === 0) return;
    const top = root.scrollTop - inner.offsetTop;
    const firstRow = Math.max(0, Math.floor(top / pitch) - MARGIN_ROWS);
    const lastRow = Math.min(rowCount() - 1, Math.ceil((top + root.clientHeight) / pitch) + MARGIN_ROWS);
    const first = firstRow * columns;
    const last = Math.min(core.items.length - 1, (lastRow + 1) * columns - 1);
    for (const [index, card] of cards) {
      if ((index < first || index > last) && index !== core.selected) {
        card.remove();
        cards.delete(index);
      }
    }
    for (let index = first; index <= last; index++) cardAt(index);
  }

  // The selected card always exists, so aria-activedescendant names a real element.
  function scrollToSelected() {
    const { selected } = core;
    if (selected < 0) return;
    if (pitch > 0) {
      const top = inner.offsetTop + Math.floor(selected / columns) * pitch;
      const bottom = top + pitch - GAP;
      if (top - GAP < root.scrollTop) root.scrollTop = top - GAP;
      else if (bottom + GAP > root.scrollTop + root.clientHeight) root.scrollTop = bottom + GAP - root.clientHeight;
      drawWindow(); // the scroll event comes later; the cards must exist now
    }
    cardAt(selected);
  }

  function setItems(next) {
    core.items = next ?? [];
    core.selected = -1;
    for (const card of cards.values()) card.remove();
    cards.clear();
    core.announce();
    root.scrollTop = 0;
    layout();
    drawWindow();
  }

  function pageSize() {
    const rowHeight = pitch || 100;
    return columns * Math.max(1, Math.floor(root.clientHeight / rowHeight) - 1);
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
      case 'ArrowDown': target = none ? 0 : selected + columns; break;
      case 'ArrowUp': target = none ? 0 : selected - columns; break;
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

  core.onItemClicks(inner, {
    click: (index) => core.select(index),
    dblclick: (index) => {
      core.select(index);
      activate(index);
    },
  });

  root.addEventListener('scroll', drawWindow, { passive: true });
  // A new width moves every card; a grid shown after being hidden gets its
  // first layout here and brings the selected card into view.
  if (typeof ResizeObserver === 'function') {
    new ResizeObserver(() => {
      const hadLayout = pitch > 0;
      if (root.clientWidth !== laidOutWidth || !hadLayout) layout();
      if (!hadLayout) scrollToSelected();
      drawWindow();
    }).observe(root);
  }

  return core.face({ setItems });
}
