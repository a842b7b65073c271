// Pane sizes: every region shares four CSS variables on the root element, so
// panes keep their sizes when the tab changes. Each bar resizes one of them.
import { initSplitter } from '../components/splitter.js';

const byId = (id) => document.getElementById(id);
const root = document.documentElement;

const LIST = { variable: '--w-list', min: 220, max: 600, storageKey: 'w-list' };
const SLIDES = { variable: '--w-slides', min: 240, max: 700, storageKey: 'w-slides' };

export const PANE_VARIABLES = ['--w-list', '--w-slides', '--w-props', '--h-events'];

export function initPaneSplitters() {
  for (const id of ['split-1', 'split-t1', 'split-m1', 'split-e1']) {
    const handle = byId(id);
    if (handle) initSplitter(handle, { container: root, ...LIST });
  }
  const books = byId('pane-books');
  const chapters = byId('pane-chapters');
  const b1 = byId('split-b1');
  if (b1) {
    initSplitter(b1, {
      container: root,
      ...LIST,
      // Books and chapters together are as wide as the song list.
      measure: () => (books?.getBoundingClientRect().width ?? 0) + (chapters?.getBoundingClientRect().width ?? 0),
    });
  }
  for (const id of ['split-2', 'split-e2', 'split-b2']) {
    const handle = byId(id);
    if (handle) initSplitter(handle, { container: root, ...SLIDES });
  }
  const t2 = byId('split-t2');
  if (t2) initSplitter(t2, { container: root, variable: '--w-props', min: 260, max: 620, storageKey: 'w-props', invert: true });
  const rows = byId('split-rows');
  if (rows) {
    const stack = rows.parentElement;
    initSplitter(rows, {
      container: root,
      variable: '--h-events',
      min: 70,
      max: () => Math.max(120, (stack?.getBoundingClientRect().height ?? 0) - 200),
      storageKey: 'h-events',
      axis: 'y',
    });
  }
}
