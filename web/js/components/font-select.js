// A font choice: the program's own fonts, then the installed families that can
// draw the script. Names go in as text only.
import { fontChoices, loadSystemFonts } from '../fonts.js';
import { el } from './form.js';
import { createSelect } from './select.js';

export function createFontSelect({ label, script = null, inherit = false, onChange } = {}) {
  const wrap = el('div', 'font-select');
  let value = inherit ? '' : 'sans';
  let fonts = null;
  const select = createSelect({
    label,
    onChange(next) {
      value = next;
      draw();
      onChange?.(next);
    },
  });
  const note = el('div', 'hint');
  note.hidden = true;
  wrap.append(select.el, note);

  function draw() {
    const choices = fontChoices({ value, fonts, script, inherit });
    select.setOptions(choices.options);
    select.setValue(value);
    note.textContent = choices.note ?? '';
    note.hidden = !choices.note;
  }

  draw();
  loadSystemFonts().then((list) => {
    fonts = list;
    draw();
  });

  return {
    el: wrap,
    setValue(next) {
      value = next === 'serif' ? 'sans' : next == null ? '' : String(next);
      draw();
    },
    get value() {
      return value;
    },
  };
}
