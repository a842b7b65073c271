// Modal dialogs: a backdrop over the window, a focus trap, Escape through the
// shortcut registry (the innermost open thing closes first).
//
// A double click on a button that opens a dialog must give one dialog, left
// open and untouched: a second request for a dialog of the same title while it
// is open is answered as closed at once (its onClose runs, nothing is shown),
// and the second press of the double click does nothing in the dialog.
import { on } from '../shortcuts.js';
import { el } from './form.js';

const FOCUSABLE = 'button:not([disabled]), input:not([disabled]), textarea:not([disabled]), [tabindex="0"]';

const shown = (node) => node.offsetParent !== null || node === document.activeElement;

function focusables(box) {
  return [...box.querySelectorAll(FOCUSABLE)].filter(shown);
}

// Only the first: asking every control whether it is shown lays out a long body whole.
function firstFocusable(box) {
  return [...box.querySelectorAll(FOCUSABLE)].find(shown);
}

// A caret left in a dialog as it goes is moved by the engine into the page, and
// the frame after takes some 15 ms longer for it (the song editor closed over
// a long song); the dialog's fields lose nothing when it is dropped first.
function dropSelectionIn(node) {
  const selection = node.ownerDocument.getSelection();
  if (selection?.rangeCount && node.contains(selection.anchorNode)) selection.removeAllRanges();
}

let counter = 0;
const openTitles = new Set();

export function openModal({ title, build, actions = [], onClose, wide = false, canClose, onEnter } = {}) {
  const name = title ?? '';
  if (openTitles.has(name)) {
    onClose?.();
    return () => {};
  }
  openTitles.add(name);
  const opener = document.activeElement;
  const backdrop = el('div', 'modal-backdrop');
  const box = el('div', wide ? 'modal wide' : 'modal');
  box.setAttribute('role', 'dialog');
  box.setAttribute('aria-modal', 'true');
  box.tabIndex = -1;
  const titleEl = el('h2', 'modal-title', title ?? '');
  titleEl.id = `modal-title-${++counter}`;
  box.setAttribute('aria-labelledby', titleEl.id);
  const body = el('div', 'modal-body');
  const bar = el('div', 'modal-actions');
  box.append(titleEl, body, bar);
  backdrop.append(box);

  let closed = false;
  let offEscape = () => {};
  function close() {
    if (closed) return;
    closed = true;
    openTitles.delete(name);
    offEscape();
    dropSelectionIn(backdrop);
    backdrop.remove();
    onClose?.();
    if (opener && opener !== document.body && document.contains(opener)) opener.focus({ preventScroll: true });
  }
  const allowed = () => !canClose || canClose() !== false;

  const lastLeft = actions.map((a) => !!a.left).lastIndexOf(true);
  actions.forEach((action, index) => {
    const classes = ['btn'];
    if (action.primary) classes.push('primary');
    if (action.danger) classes.push('danger');
    if (action.left) classes.push('left');
    if (index === lastLeft) classes.push('left-end');
    const node = el('button', classes.join(' '), action.label);
    node.type = 'button';
    node.addEventListener('click', () => action.onClick ? action.onClick(close) : close());
    bar.append(node);
  });
  if (actions.length === 0) bar.hidden = true;

  box.addEventListener('keydown', (event) => {
    const target = event.target;
    if (event.key === 'Enter' && onEnter && !event.isComposing
      && target.tagName === 'INPUT' && !['button', 'checkbox', 'radio'].includes(target.type)) {
      event.preventDefault();
      onEnter();
      return;
    }
    if (event.key !== 'Tab') return;
    const list = focusables(box);
    if (list.length === 0) return;
    const first = list[0];
    const last = list[list.length - 1];
    if (!event.shiftKey && target === last) {
      event.preventDefault();
      first.focus();
    } else if (event.shiftKey && target === first) {
      event.preventDefault();
      last.focus();
    }
  });
  // The later presses of the double click that opened the dialog began before it
  // was there: they neither close it nor act inside it (no button, no focus).
  let ownPress = false;
  const strayPress = (event) => {
    if (event.detail <= 1) {
      if (event.type === 'mousedown') ownPress = true;
    } else if (!ownPress) {
      event.preventDefault();
      event.stopImmediatePropagation();
    }
  };
  for (const type of ['mousedown', 'mouseup', 'click', 'dblclick']) backdrop.addEventListener(type, strayPress, true);
  // A press on the backdrop itself closes the dialog; the focus stays in it meanwhile.
  backdrop.addEventListener('mousedown', (event) => {
    if (event.target !== backdrop) return;
    event.preventDefault();
    if (allowed()) close();
  });

  document.body.append(backdrop);
  offEscape = on('escape', () => {
    if (allowed()) close();
    return true; // nothing behind a dialog sees Escape
  });
  build?.(body);
  if (!closed) (firstFocusable(box) ?? box).focus({ preventScroll: true });
  return close;
}
