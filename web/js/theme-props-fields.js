// The field rows of the theme properties pane. Each field is given a getter of
// the object it edits and calls it again on every change, so an undo that
// replaced the working copy never leaves a field writing into a stale object.
import { colorControl } from './components/color-control.js';
import { createFontSelect } from './components/font-select.js';
import { button, el } from './components/form.js';
import { choiceRow, settingRow } from './components/setting-row.js';
import { cutToCodePoints, positionError, readNumber } from './theme-fields.js';

const SAME = { value: '', label: 'Same as theme' };
const POSITION_KEYS = ['x', 'y', 'w', 'h'];
const TEXT_MAX = 500;

/**
 * `editor`: { change(), preview(), fieldChange() }; `fieldChange` commits an
 * edit typed or picked in a field, which changes no row of the form.
 * `positionFields` collects the Left, Top, Width and Height fields so a drag
 * on the canvas can update them.
 */
export function createFields(editor, positionFields) {
  const fieldChange = () => (editor.fieldChange ?? editor.change)();
  function num(label, key, [min, max, step], unit, target) {
    const input = el('input', 'input num');
    input.type = 'text';
    input.inputMode = 'decimal';
    input.setAttribute('aria-label', label);
    const note = el('span', 'field-error');
    const show = () => {
      input.value = String(target()?.[key] ?? '');
    };
    show();
    input.addEventListener('change', () => {
      const obj = target();
      if (!obj) return;
      const value = readNumber(input.value, { min, max, step });
      if (value === null) {
        show();
        return;
      }
      const error = POSITION_KEYS.includes(key) ? positionError({ ...obj, [key]: value }) : null;
      note.textContent = error ?? '';
      if (error) return;
      obj[key] = value;
      show();
      fieldChange();
    });
    input.addEventListener('keydown', (event) => {
      if (event.key !== 'ArrowUp' && event.key !== 'ArrowDown') return;
      event.preventDefault();
      const obj = target();
      if (!obj) return;
      const delta = (event.key === 'ArrowUp' ? 1 : -1) * step * (event.shiftKey ? 5 : 1);
      input.value = String((Number(obj[key]) || 0) + delta);
      input.dispatchEvent(new Event('change'));
    });
    if (POSITION_KEYS.includes(key)) positionFields.set(key, { input, show });
    return settingRow(label, input, el('span', 'unit', unit), note);
  }

  /**
   * A drop-down; `nullable` puts "Same as theme" first, which stores null;
   * `shown` is the option shown for a null that stands for a default.
   */
  function choice(label, key, options, target, { nullable = false, shown = null, then = null } = {}) {
    const obj = target();
    return choiceRow({
      label,
      options: nullable ? [SAME, ...options] : options,
      value: obj?.[key] ?? (nullable ? '' : shown),
      onChange: (value) => {
        const o = target();
        if (!o) return;
        o[key] = value === '' ? null : value;
        then?.(o);
        editor.change();
      },
    }).row;
  }

  /** A colour; `clear` names the button that stores null ("None", "Same as theme"). */
  function colour(label, key, presets, target, { clear = null } = {}) {
    const control = colorControl(presets, label, () => target()?.[key] ?? '', (hex) => {
      const o = target();
      if (!o) return;
      o[key] = hex;
      fieldChange();
    });
    const extra = clear ? [button(clear, 'btn small', () => {
      const o = target();
      if (!o) return;
      o[key] = null;
      control.sync();
      editor.change();
    })] : [];
    return settingRow(label, control.el, ...extra);
  }

  function font(label, key, target, { nullable = false } = {}) {
    const select = createFontSelect({
      label,
      inherit: nullable,
      onChange: (value) => {
        const o = target();
        if (!o) return;
        o[key] = value === '' ? null : value;
        editor.change();
      },
    });
    select.setValue(target()?.[key] ?? null);
    return settingRow(label, select.el);
  }

  /** A text previewed while typing and committed when the field is left. */
  function text(label, key, target, { multiline = false, placeholder = '' } = {}) {
    const field = el(multiline ? 'textarea' : 'input', 'input');
    if (!multiline) field.type = 'text';
    field.setAttribute('aria-label', label);
    field.placeholder = placeholder;
    field.value = target()?.[key] ?? '';
    field.addEventListener('input', () => {
      const o = target();
      if (!o) return;
      o[key] = cutToCodePoints(field.value, TEXT_MAX);
      editor.preview();
    });
    field.addEventListener('change', () => fieldChange());
    return settingRow(label, field);
  }

  /** A name: `set` gets the typed text when the field is left. */
  function name(label, get, set, placeholder = '') {
    const input = el('input', 'input');
    input.type = 'text';
    input.setAttribute('aria-label', label);
    input.placeholder = placeholder;
    input.value = get() ?? '';
    input.addEventListener('change', () => {
      set(input.value);
      fieldChange();
    });
    return settingRow(label, input);
  }

  /** Buttons, each storing its patch (an object, or a function of the object) into it. */
  function patchButtons(entries, target) {
    return entries.map(([label, patch, title]) => button(label, 'btn small', () => {
      const o = target();
      if (!o) return;
      Object.assign(o, typeof patch === 'function' ? patch(o) : patch);
      editor.change();
    }, title));
  }
  const patches = (label, entries, target) => settingRow(label, ...patchButtons(entries, target));

  return { num, choice, colour, font, text, name, patches, patchButtons, changed: () => editor.change() };
}

export const hint = (text) => el('p', 'hint', text);
export const section = (text) => el('div', 'form-section', text);
