// Setting rows of the screen cards and the display panels: a label on the left,
// the controls on the right.
import { el } from './form.js';
import { createSelect } from './select.js';

export function settingRow(labelText, ...controls) {
  const row = el('div', 'setting-row');
  const control = el('div', 'setting-control');
  control.append(...controls);
  row.append(el('span', 'setting-label', labelText), control);
  return row;
}

/**
 * A row with one drop-down. `options` are {value, label}; `onChange(value)`
 * gets the option's value as given (numbers stay numbers).
 */
export function choiceRow({ label, choiceLabel = label, options, value, onChange }) {
  const select = createSelect({ label: choiceLabel, onChange });
  select.setOptions(options);
  select.setValue(value);
  return { row: settingRow(label, select.el), select };
}
