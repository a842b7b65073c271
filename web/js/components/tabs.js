// A row of tabs with one tab stop (roving tab index).
import { el } from './form.js';

export function createTabs({ label, tabs = [], value, onChange } = {}) {
  const bar = el('div', 'tabs media-tabs');
  bar.setAttribute('role', 'tablist');
  if (label) bar.setAttribute('aria-label', label);
  let current = value ?? tabs[0]?.id ?? null;
  const buttons = new Map();

  for (const tab of tabs) {
    const node = el('button', 'tab');
    node.type = 'button';
    node.setAttribute('role', 'tab');
    node.dataset.tab = tab.id;
    const count = el('span', 'tab-count');
    count.hidden = true;
    node.append(el('span', 'tab-label', tab.label), count);
    node.addEventListener('click', () => select(tab.id, { focus: false }));
    buttons.set(tab.id, { node, count });
    bar.append(node);
  }

  function draw() {
    for (const [id, { node }] of buttons) {
      const on = id === current;
      node.setAttribute('aria-selected', on ? 'true' : 'false');
      node.tabIndex = on ? 0 : -1;
    }
  }

  function select(id, { focus = false, notify = true } = {}) {
    if (!buttons.has(id)) return;
    const changed = id !== current;
    current = id;
    draw();
    if (focus) buttons.get(id).node.focus();
    if (changed && notify) onChange?.(id);
  }

  bar.addEventListener('keydown', (event) => {
    const ids = [...buttons.keys()];
    if (ids.length === 0) return;
    const at = Math.max(0, ids.indexOf(current));
    let next = null;
    if (event.key === 'ArrowRight') next = ids[(at + 1) % ids.length];
    else if (event.key === 'ArrowLeft') next = ids[(at - 1 + ids.length) % ids.length];
    else if (event.key === 'Home') next = ids[0];
    else if (event.key === 'End') next = ids[ids.length - 1];
    if (next == null) return;
    event.preventDefault();
    select(next, { focus: true });
  });

  draw();
  return {
    el: bar,
    get value() { return current; },
    select,
    setCount(id, n) {
      const entry = buttons.get(id);
      if (!entry) return;
      entry.count.textContent = n ? String(n) : '';
      entry.count.hidden = !n;
    },
  };
}
