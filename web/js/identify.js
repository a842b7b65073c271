// The identification overlay: the number of its monitor, counted from 1.
import { windowLabel } from './api.js';

export function screenNumber(label) {
  const rest = String(label ?? '').split('-').slice(1).join('-');
  const n = Number.parseInt(rest, 10);
  return Number.isFinite(n) ? n + 1 : '';
}

const el = typeof document === 'undefined' ? null : document.getElementById('number');
if (el) el.textContent = String(screenNumber(windowLabel()));
