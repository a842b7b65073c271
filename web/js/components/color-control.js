// Colour swatches plus a hex field (no native colour input). Values are stored
// in lower case so a swatch can be matched by plain text comparison.
import { el } from './form.js';

export const FG_PRESETS = [
  ['#ffffff', 'White'], ['#ffe066', 'Yellow'], ['#d0d0d0', 'Light grey'], ['#111111', 'Near black'], ['#000000', 'Black'],
];
export const BG_PRESETS = [
  ['#000000', 'Black'], ['#0b1d3a', 'Navy'], ['#0f2a1a', 'Forest'], ['#ffffff', 'White'],
  ['#00b140', 'Chroma green'], ['#0047bb', 'Chroma blue'],
];

const HEX = /^#[0-9a-fA-F]{6}$/;

export function colorControl(presets, label, get, set) {
  const root = el('div', 'color-control');
  const swatches = presets.map(([hex, name]) => {
    const swatch = el('button', 'swatch');
    swatch.type = 'button';
    swatch.title = name;
    swatch.setAttribute('aria-label', `${label}: ${name}`);
    swatch.style.background = hex;
    swatch.dataset.color = hex;
    swatch.addEventListener('click', () => {
      set(hex);
      sync();
    });
    root.append(swatch);
    return swatch;
  });
  const hexField = el('input', 'input hex');
  hexField.type = 'text';
  hexField.maxLength = 7;
  hexField.spellcheck = false;
  hexField.autocomplete = 'off';
  hexField.setAttribute('aria-label', `${label} hex value`);
  hexField.addEventListener('input', () => {
    const text = hexField.value.trim();
    if (HEX.test(text)) {
      hexField.classList.remove('invalid');
      set(text.toLowerCase());
      syncSwatches();
    } else {
      hexField.classList.add('invalid');
    }
  });
  root.append(hexField);

  function syncSwatches() {
    const current = String(get() ?? '');
    for (const swatch of swatches) swatch.setAttribute('aria-pressed', swatch.dataset.color === current ? 'true' : 'false');
  }
  function sync() {
    syncSwatches();
    if (document.activeElement !== hexField) {
      hexField.value = String(get() ?? '');
      hexField.classList.remove('invalid');
    }
  }
  sync();
  return { el: root, sync };
}
