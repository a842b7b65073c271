// A one-pixel bar between panes that resizes one of them by drag or arrow keys.
// The size lives in a CSS variable on the container and in a preference.
import { getSize, setPref } from '../prefs.js';

export function initSplitter(handle, {
  container = document.documentElement, variable, min, max, storageKey, measure, axis = 'x', invert = false,
}) {
  const horizontal = axis === 'y';
  const maxNow = () => (typeof max === 'function' ? max() : max);
  const sizeNow = measure ?? (() => {
    const pane = invert ? handle.nextElementSibling : handle.previousElementSibling;
    if (!pane) return min;
    const box = pane.getBoundingClientRect();
    return horizontal ? box.height : box.width;
  });

  function apply(size) {
    const value = Math.round(Math.max(min, Math.min(maxNow(), size)));
    container.style.setProperty(variable, `${value}px`);
    return value;
  }
  const save = (value) => { if (storageKey) setPref(storageKey, String(Math.round(value))); };

  const saved = storageKey ? getSize(storageKey) : null;
  if (saved != null) apply(saved);

  handle.setAttribute('role', 'separator');
  handle.setAttribute('aria-orientation', horizontal ? 'horizontal' : 'vertical');
  handle.tabIndex = 0;

  let drag = null;
  handle.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    event.preventDefault();
    handle.setPointerCapture(event.pointerId);
    handle.classList.add('dragging');
    drag = { pointer: event.pointerId, start: horizontal ? event.clientY : event.clientX, size: sizeNow() };
  });
  handle.addEventListener('pointermove', (event) => {
    if (!drag || event.pointerId !== drag.pointer) return;
    const travel = (horizontal ? event.clientY : event.clientX) - drag.start;
    apply(drag.size + (invert ? -travel : travel));
  });
  const end = (event) => {
    if (!drag || event.pointerId !== drag.pointer) return;
    drag = null;
    handle.classList.remove('dragging');
    if (handle.hasPointerCapture(event.pointerId)) handle.releasePointerCapture(event.pointerId);
    save(sizeNow());
  };
  handle.addEventListener('pointerup', end);
  handle.addEventListener('pointercancel', end);

  handle.addEventListener('keydown', (event) => {
    const shrink = horizontal ? 'ArrowUp' : 'ArrowLeft';
    const grow = horizontal ? 'ArrowDown' : 'ArrowRight';
    if (event.key !== shrink && event.key !== grow) return;
    event.preventDefault();
    let delta = (event.shiftKey ? 48 : 16) * (event.key === grow ? 1 : -1);
    if (invert) delta = -delta;
    save(apply(sizeNow() + delta));
  });

  return { apply };
}
