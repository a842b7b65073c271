// The small popover under a card's lyrics that inserts a chord in brackets at
// the remembered cursor position.
import { button, el } from '../components/form.js';
import { placePopup } from '../components/popup.js';
import { createSelect } from '../components/select.js';
import { on } from '../shortcuts.js';
import { QUALITIES, ROOTS } from './cards.js';

/**
 * Opens the picker next to `anchor` for the text box `box`; `onInsert()` runs
 * after a chord went in. Answers the close function.
 */
export function openChordPicker({ anchor, box, onInsert, onClosed }) {
  const start = box.selectionStart ?? box.value.length;
  const end = box.selectionEnd ?? start;
  let root = 'C';
  let suffix = '';
  const chord = () => `[${root}${suffix}]`;

  const frame = el('div', 'chord-popover');
  frame.setAttribute('role', 'dialog');
  frame.setAttribute('aria-label', 'Insert chord at the cursor');
  const preview = el('span', 'chord-preview', chord());
  const redraw = () => { preview.textContent = chord(); };
  const rootSelect = createSelect({ label: 'Chord root', onChange: (value) => { root = value; redraw(); } });
  rootSelect.setOptions(ROOTS.map((name) => ({ value: name, label: name })));
  rootSelect.setValue(root);
  const typeSelect = createSelect({ label: 'Chord type', onChange: (value) => { suffix = value; redraw(); } });
  typeSelect.setOptions(QUALITIES.map((q) => ({ value: q.suffix, label: q.label })));
  typeSelect.setValue(suffix);

  const controls = el('div', 'chord-controls');
  controls.append(rootSelect.el, typeSelect.el, preview);
  const actions = el('div', 'chord-actions');
  actions.append(button('Cancel', 'btn small', () => close()), button('Insert', 'btn small primary', () => insert()));
  frame.append(el('div', 'chord-title', 'Insert chord at the cursor'), controls, actions);

  let closed = false;
  function close() {
    if (closed) return;
    closed = true;
    offEscape();
    document.removeEventListener('mousedown', outside, true);
    rootSelect.close();
    typeSelect.close();
    frame.remove();
    box.focus({ preventScroll: true });
    onClosed?.();
  }

  function insert() {
    const text = chord();
    box.setRangeText(text, start, end, 'end');
    close();
    onInsert?.();
  }

  frame.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' || event.isComposing || event.target.closest('.select-btn')) return;
    event.preventDefault();
    insert();
  });
  // The drop-downs' own lists and the button that opened the picker are not "outside".
  const outside = (event) => {
    const target = event.target;
    if (frame.contains(target) || anchor.contains(target) || target.closest?.('.select-popup')) return;
    close();
  };
  document.addEventListener('mousedown', outside, true);
  const offEscape = on('escape', () => {
    close();
    return true;
  });

  document.body.append(frame);
  placePopup(frame, anchor, null);
  rootSelect.el.focus();
  return close;
}
