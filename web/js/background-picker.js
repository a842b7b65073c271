// The Background dialog: inherit, a colour, or a picture or video of the
// library with a fit and a darkening, previewed as the text will read on it.
import * as api from './api.js';
import { BACKGROUND_KINDS, DIMS, FITS, FIT_CSS, toPayload } from './background.js';
import { BG_PRESETS, colorControl } from './components/color-control.js';
import { button, el, errorLine } from './components/form.js';
import { createListbox } from './components/listbox.js';
import { openModal } from './components/modal.js';
import { createSelect } from './components/select.js';
import { reportError } from './error-log.js';
import { loadMedia, mediaUrl, pushDropHandler, thumbUrl } from './media.js';
import { chooseAndImport, importIntoLibrary, renderMediaRow } from './media-row.js';
import { importOptional } from './shell/modules.js';
import { FALLBACK_THEME } from './theme-model.js';

const INHERIT_HINT = 'Uses the background of the item above, then the event\'s own background, then the default.';
const EMPTY_NOTE = 'The library is empty. Use Import to add an image or video, or drop files here.';
const NOTHING_CHOSEN = 'Choose an image or video, or import one.';

const errorText = (error) => String(error?.message ?? error);

/** The dialog's starting state for a setting. */
export function startState(current, inheritLabel) {
  const mode = current?.mode === 'inherit' && !inheritLabel ? 'color'
    : ['inherit', 'color', 'media'].includes(current?.mode) ? current.mode : 'color';
  return {
    mode,
    color: current?.color || '#000000',
    mediaId: current?.media_id ?? null,
    dim: current?.dim || 0,
    fit: current?.fit || 'cover',
    text: current?.text ?? null,
  };
}

/** The choice Apply hands on, or null when the image / video mode has nothing chosen. */
export function choiceOf(state) {
  if (state.mode === 'inherit') return { mode: 'inherit' };
  if (state.mode === 'color') return { mode: 'color', color: state.color, text: state.text };
  if (state.mediaId == null) return null;
  return { mode: 'media', media_id: state.mediaId, dim: state.dim, fit: state.fit, text: state.text };
}

/**
 * `afterApply` runs once the picker has closed after a choice was applied, the
 * keyboard back at its opener: a caller can send it on from there.
 */
export function openBackgroundPicker({
  store, title = 'Background', current = null, inheritLabel = null, onPick, afterApply = null,
}) {
  const state = startState(current, inheritLabel);
  let defaultText = FALLBACK_THEME.color;
  const modes = [
    ...(inheritLabel ? [['inherit', inheritLabel]] : []),
    ['color', 'Colour'],
    ['media', 'Image / video'],
  ];

  const tabRow = el('div', 'tabs bg-tabs');
  tabRow.setAttribute('role', 'tablist');
  const tabButtons = {};
  const panels = {};
  for (const [mode, label] of modes) {
    const tab = button(label, 'tab', () => switchMode(mode));
    tab.setAttribute('role', 'tab');
    tabButtons[mode] = tab;
    tabRow.append(tab);
  }

  if (inheritLabel) panels.inherit = el('div', 'form-hint', INHERIT_HINT);

  const colour = colorControl(BG_PRESETS, 'Background colour', () => state.color, (hex) => {
    state.color = hex;
    drawPreview();
  });
  panels.color = el('div', 'bg-panel');
  panels.color.append(colour.el);

  const status = el('span', 'hint');
  const importRow = el('div', 'bg-import-row');
  importRow.append(button('Import', 'btn small', () => runImport(null)), status);
  const emptyNote = el('div', 'form-hint', EMPTY_NOTE);
  const list = createListbox({
    label: 'Images and videos',
    rowHeight: 52,
    renderRow: renderMediaRow,
    getLabel: (m) => m.name,
    onSelect: (m) => {
      state.mediaId = m.id;
      choiceMade();
      drawPreview();
    },
  });
  const listBox = el('div', 'picker-list short');
  listBox.append(list.el);
  const fitSelect = createSelect({
    label: 'How it fills the screen',
    onChange: (value) => {
      state.fit = value;
      drawPreview();
    },
  });
  fitSelect.setOptions(FITS.map(([value, label]) => ({ value, label })));
  fitSelect.setValue(state.fit);
  const dimSelect = createSelect({
    label: 'Darken the image',
    onChange: (value) => {
      state.dim = value;
      drawPreview();
    },
  });
  dimSelect.setOptions(DIMS.map(([value, label]) => ({ value, label })));
  dimSelect.setValue(DIMS.some(([value]) => value === state.dim) ? state.dim : 0);
  const fitRow = el('div', 'dim-row');
  fitRow.append(el('span', 'hint', 'Fit'), fitSelect.el);
  const dimRow = el('div', 'dim-row');
  dimRow.append(el('span', 'hint', 'Darken (keeps text readable)'), dimSelect.el);
  panels.media = el('div', 'bg-panel drop-zone');
  panels.media.append(importRow, emptyNote, listBox, fitRow, dimRow);

  const preview = el('div', 'bg-preview');
  const img = el('img', 'bg-preview-img');
  img.alt = '';
  img.draggable = false;
  const shade = el('div', 'bg-preview-dim');
  const sample = el('div', 'bg-preview-sample', 'Sample text');
  const note = el('div', 'bg-preview-note');
  preview.append(img, shade, sample, note);
  const error = errorLine();

  function fillList(selectId = state.mediaId) {
    const items = (store.get().mediaList ?? []).filter((m) => BACKGROUND_KINDS.includes(m.kind));
    listBox.hidden = items.length === 0;
    emptyNote.hidden = items.length > 0;
    list.setItems(items);
    const index = items.findIndex((m) => m.id === selectId);
    if (index >= 0) {
      list.select(index, { notify: false });
      state.mediaId = selectId;
      choiceMade();
    }
  }

  // The note that nothing was chosen goes once something is.
  function choiceMade() {
    if (error.textContent === NOTHING_CHOSEN && choiceOf(state)) error.textContent = '';
  }

  function drawPreview() {
    const m = state.mediaId != null ? store.get().media?.[state.mediaId] : null;
    const showPicture = state.mode === 'media' && !!m;
    img.hidden = !showPicture;
    shade.hidden = !showPicture;
    note.hidden = state.mode !== 'inherit';
    note.textContent = inheritLabel ?? '';
    sample.hidden = state.mode === 'inherit';
    sample.style.color = state.text || defaultText;
    preview.style.background = state.mode === 'media' ? '#000000' : state.mode === 'color' ? state.color : 'transparent';
    if (showPicture) {
      const url = m.kind === 'video' ? thumbUrl(m) : mediaUrl(m);
      if (img.getAttribute('src') !== url) img.src = url;
      img.style.objectFit = FIT_CSS[state.fit] || 'cover';
      shade.style.opacity = String((Number(state.dim) || 0) / 100);
    }
  }

  function switchMode(mode) {
    state.mode = mode;
    error.textContent = '';
    for (const [id, tab] of Object.entries(tabButtons)) tab.setAttribute('aria-selected', id === mode ? 'true' : 'false');
    for (const [id, panel] of Object.entries(panels)) panel.hidden = id !== mode;
    drawPreview();
  }

  function runImport(paths) {
    const onStatus = (text) => { status.textContent = text; };
    const kinds = BACKGROUND_KINDS;
    const work = paths ? importIntoLibrary({ store, paths, kinds, onStatus }) : chooseAndImport({ store, kinds, onStatus });
    work.then((records) => {
      if (!records.length) return;
      fillList(records[records.length - 1].id);
      drawPreview();
    }).catch((failure) => onStatus(errorText(failure)));
  }

  const popDrop = pushDropHandler((paths) => {
    if (state.mode !== 'media') switchMode('media');
    runImport(paths);
    return true;
  });

  let busy = false;
  async function apply(close) {
    if (busy) return;
    const choice = choiceOf(state);
    if (!choice) {
      error.textContent = NOTHING_CHOSEN;
      return;
    }
    busy = true;
    error.textContent = '';
    try {
      await onPick?.(toPayload(choice));
    } catch (failure) {
      error.textContent = errorText(failure);
      busy = false;
      return;
    }
    // The choice is saved: what follows only reorders the library lists.
    if (choice.media_id != null) {
      try {
        await api.touchMedia(choice.media_id);
        await loadMedia(store);
      } catch (failure) {
        reportError(failure, 'background');
      }
    }
    busy = false;
    close();
    afterApply?.();
  }

  openModal({
    title,
    build: (body) => body.append(tabRow, ...Object.values(panels), preview, error),
    actions: [
      { label: 'Cancel' },
      { label: 'Apply', primary: true, onClick: (close) => apply(close) },
    ],
    onClose: () => {
      popDrop();
      fitSelect.close({ refocus: false });
      dimSelect.close({ refocus: false });
    },
  });
  fillList();
  switchMode(state.mode);
  tabButtons[state.mode]?.focus();

  importOptional('theme').then((theme) => {
    const resolved = theme?.resolveTheme?.(null, store);
    if (resolved?.color) {
      defaultText = resolved.color;
      drawPreview();
    }
  }).catch(() => {});
}
