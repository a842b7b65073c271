// A drop-down built from a button and a popup list (no native select), single
// choice or several in the order chosen.
import { on } from '../shortcuts.js';
import { el } from './form.js';
import { createListbox } from './listbox.js';
import { placePopup } from './popup.js';

export function createSelect({ label, multi = false, max = 2, placeholder = '', onChange } = {}) {
  const btn = el('button', 'select-btn');
  btn.type = 'button';
  btn.setAttribute('aria-haspopup', 'listbox');
  btn.setAttribute('aria-expanded', 'false');
  if (label) btn.setAttribute('aria-label', label);
  const text = el('span', 'select-text');
  const chevron = el('span', 'select-chevron');
  chevron.setAttribute('aria-hidden', 'true');
  btn.append(text, chevron);

  let options = [];
  let value = multi ? [] : null;
  let popup = null;

  const chosen = () => (multi ? value : value == null ? [] : [value]);
  const isChosen = (option) => chosen().includes(option.value);
  const full = () => multi && value.length >= max;

  function drawButton() {
    const picked = chosen().map((v) => options.find((o) => o.value === v)).filter(Boolean);
    text.textContent = picked.length ? picked.map((o) => o.short ?? o.label).join(' + ') : placeholder;
    text.classList.toggle('placeholder', picked.length === 0);
    if (picked.length === 1 && picked[0].lang) text.lang = picked[0].lang;
    else text.removeAttribute('lang');
  }

  function renderRow(row, option) {
    row.classList.add('select-row');
    if (multi) {
      const check = el('span', isChosen(option) ? 'check on' : 'check');
      check.setAttribute('aria-hidden', 'true');
      row.append(check);
      row.classList.toggle('disabled', !isChosen(option) && full());
      row.setAttribute('aria-checked', isChosen(option) ? 'true' : 'false');
    }
    const main = el('span', 'select-label', option.label);
    if (option.lang) main.lang = option.lang;
    row.append(main);
    if (option.sub) {
      row.append(el('span', 'select-sub', option.sub));
      row.title = `${option.label}: ${option.sub}`;
    }
  }

  function choose(index) {
    const option = options[index];
    if (!option) return;
    if (!multi) {
      value = option.value;
      drawButton();
      close();
      onChange?.(value);
      return;
    }
    if (isChosen(option)) {
      if (value.length <= 1) return; // at least one stays chosen
      value = value.filter((v) => v !== option.value);
    } else {
      if (full()) return;
      value = [...value, option.value];
    }
    drawButton();
    popup?.list.setItems(options, { keepSelection: true });
    popup?.list.select(index, { notify: false });
    onChange?.([...value]);
  }

  function open() {
    if (popup || options.length === 0) return;
    const frame = el('div', 'select-popup');
    const list = createListbox({ label, renderRow, pageKeys: true });
    frame.append(list.el);
    frame.style.minWidth = `${Math.max(btn.getBoundingClientRect().width, 200)}px`;
    document.body.append(frame);
    list.setItems(options);
    const first = options.findIndex(isChosen);
    list.select(first >= 0 ? first : 0, { notify: false });

    list.el.addEventListener('click', (event) => {
      const row = event.target.closest('.row');
      if (row && event.detail <= 1) choose(Number(row.dataset.index));
    });
    list.el.addEventListener('dblclick', (event) => {
      const row = event.target.closest('.row');
      if (row && !multi) choose(Number(row.dataset.index));
    });
    list.el.addEventListener('keydown', (event) => {
      if (event.key === 'Tab') close({ refocus: false });
      else if ((event.key === 'Enter' || event.key === ' ') && !event.isComposing) {
        event.preventDefault();
        choose(list.selectedIndex);
      }
    });
    const outside = (event) => {
      if (!frame.contains(event.target) && !btn.contains(event.target)) close({ refocus: false });
    };
    document.addEventListener('mousedown', outside, true);
    const offEscape = on('escape', () => {
      close();
      return true;
    });
    const onResize = () => close({ refocus: false });
    window.addEventListener('resize', onResize);
    popup = {
      frame,
      list,
      release() {
        document.removeEventListener('mousedown', outside, true);
        window.removeEventListener('resize', onResize);
        offEscape();
        list.destroy();
      },
    };
    btn.setAttribute('aria-expanded', 'true');
    placePopup(frame, btn, list.el);
    list.focus();
  }

  function close({ refocus = true } = {}) {
    if (!popup) return;
    popup.release();
    popup.frame.remove();
    popup = null;
    btn.setAttribute('aria-expanded', 'false');
    if (refocus) btn.focus({ preventScroll: true });
  }

  btn.addEventListener('click', () => (popup ? close() : open()));
  btn.addEventListener('keydown', (event) => {
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      open();
    }
  });

  drawButton();

  return {
    el: btn,
    setOptions(next) {
      options = next ?? [];
      drawButton();
      popup?.list.setItems(options, { keepSelection: true });
    },
    setValue(next) {
      const wanted = multi ? [...(next ?? [])] : next ?? null;
      // A view that repaints as it ticks sets the same value again and again: an
      // open list is left alone, or a click on it that spans the repaint is lost.
      const same = multi ? wanted.length === value.length && wanted.every((v, i) => v === value[i]) : wanted === value;
      if (same) return;
      value = wanted;
      drawButton();
      popup?.list.setItems(options, { keepSelection: true });
    },
    get value() {
      return multi ? [...value] : value;
    },
    close,
  };
}
