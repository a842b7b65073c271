// What the list and the grid share: one tab stop with role listbox, one
// selected index (-1 for none) named by aria-activedescendant, type-ahead on
// the items' labels, keys left alone while Meta, Ctrl or Alt is held, and which
// item a click lands on. Each widget draws its own items and maps its own keys.
import { el } from './form.js';
import { afterPressEnds } from './press-end.js';
import { createTypeAhead } from './typeahead.js';

const counters = new Map(); // id prefix -> last number, so ids are unique in the page
const ITEM_CONTROLS = 'button, input, select, textarea, a[href], [role="button"], [contenteditable="true"]';

export function createListCore({ prefix, className, label, getLabel, onSelect, itemSelector, showSelection }) {
  const number = (counters.get(prefix) ?? 0) + 1;
  counters.set(prefix, number);
  const id = `${prefix}${number}`;
  const root = el('div', className);
  root.id = id;
  root.tabIndex = 0;
  root.setAttribute('role', 'listbox');
  if (label) root.setAttribute('aria-label', label);
  const typeAhead = getLabel ? createTypeAhead(getLabel) : null;

  const core = {
    root,
    items: [],
    selected: -1,
    itemId: (index) => `${id}-${index}`,
    focus: () => root.focus({ preventScroll: true }),

    announce() {
      if (core.selected >= 0) root.setAttribute('aria-activedescendant', core.itemId(core.selected));
      else root.removeAttribute('aria-activedescendant');
    },

    // Clamped to the items; selecting the selected item again with notification does nothing.
    select(index, { notify = true } = {}) {
      if (core.items.length === 0) return;
      const target = Math.max(0, Math.min(core.items.length - 1, index));
      if (target === core.selected && notify) return;
      const previous = core.selected;
      core.selected = target;
      showSelection(previous);
      core.announce();
      if (notify) onSelect?.(core.items[target], target);
    },

    // The index type-ahead answers for this key (-1: no match), or null when the
    // key is not typed text. Space counts only where `space` allows it, and only
    // while a word is being typed.
    typed(event, { space = false } = {}) {
      if (!typeAhead || event.key.length !== 1) return null;
      if (event.key === ' ' && !(space && typeAhead.active)) return null;
      return typeAhead.press(event.key, core.items, core.selected);
    },
    hasTypeAhead: !!typeAhead,

    // `handle(event)` answers true for a key it took; its default is then prevented.
    onKeys(handle) {
      root.addEventListener('keydown', (event) => {
        if (event.metaKey || event.ctrlKey || event.altKey || event.isComposing) return;
        if (handle(event)) event.preventDefault();
      });
    },

    // A click focuses the widget first; both get the index of the item under the
    // pointer. The item is clicked as the button goes down, as in a native list:
    // a slide goes live without waiting for the release, and the click that ends
    // the same press adds nothing. A control inside an item keeps its own click.
    onItemClicks(container, { click, dblclick }) {
      const indexOf = (event) => {
        const node = event.target.closest?.(itemSelector);
        return node && container.contains(node) ? Number(node.dataset.index) : -1;
      };
      let picked = false; // by a press whose click has not come yet
      const take = (index) => {
        core.focus();
        click(index);
      };
      root.addEventListener('pointerdown', (event) => {
        picked = false;
        if (event.button !== 0 || event.target.closest?.(ITEM_CONTROLS)) return;
        const index = indexOf(event);
        if (index < 0) return;
        picked = true;
        // A press released away from the item gives no click, and must not swallow a later one.
        afterPressEnds(root.ownerDocument, () => { picked = false; });
        take(index);
      });
      root.addEventListener('click', (event) => {
        const index = indexOf(event);
        const ofPickingPress = picked;
        picked = false;
        if (index >= 0 && !ofPickingPress) take(index);
      });
      root.addEventListener('dblclick', (event) => {
        const index = indexOf(event);
        if (index >= 0) dblclick(index);
      });
    },

    // The members both widgets answer, beside their own.
    face(extra) {
      return Object.defineProperties({ el: root, select: core.select, focus: core.focus, ...extra }, {
        selectedIndex: { get: () => core.selected, enumerable: true },
        selectedItem: { get: () => (core.selected >= 0 ? core.items[core.selected] : null), enumerable: true },
        length: { get: () => core.items.length, enumerable: true },
        items: { get: () => core.items, enumerable: true },
      });
    },
  };
  return core;
}
