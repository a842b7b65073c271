// A dialog to choose one library file of one kind, with its own Import and
// drop target; the item dialog of a run sheet is this picker with fields.
import { button, el, errorLine } from './components/form.js';
import { createListbox } from './components/listbox.js';
import { openModal } from './components/modal.js';
import { pushDropHandler } from './media.js';
import { chooseAndImport, importIntoLibrary, renderMediaRow } from './media-row.js';

export const PICKER_WORDS = {
  image: { word: 'image', plural: 'Images', article: 'an image' },
  video: { word: 'video', plural: 'Videos', article: 'a video' },
  audio: { word: 'audio file', plural: 'Audio', article: 'an audio file' },
};

const errorText = (error) => String(error?.message ?? error);

export function openMediaPicker({
  store, kind = 'image', title = 'Choose an image', confirmLabel = 'Use image', selectedId = null, extra = null, onPick,
}) {
  const words = PICKER_WORDS[kind] ?? PICKER_WORDS.image;
  const status = el('span', 'hint');
  const error = errorLine();
  const emptyText = el('div', 'form-hint', `The library has no ${words.word}s yet. Use Import, or drop files here.`);
  let closeDialog = null;
  const list = createListbox({
    label: words.plural,
    rowHeight: 52,
    renderRow: renderMediaRow,
    getLabel: (m) => m.name,
    onActivate: () => choose(),
  });
  const box = el('div', 'picker-list short drop-zone');
  box.append(list.el);

  function refresh(id) {
    const items = (store.get().mediaList ?? []).filter((m) => m.kind === kind);
    box.hidden = items.length === 0;
    emptyText.hidden = items.length > 0;
    list.setItems(items);
    if (!items.length) return;
    const index = items.findIndex((m) => m.id === id);
    list.select(index >= 0 ? index : 0, { notify: false });
  }

  function runImport(paths) {
    const onStatus = (text) => { status.textContent = text; };
    const kinds = [kind];
    const work = paths ? importIntoLibrary({ store, paths, kinds, onStatus }) : chooseAndImport({ store, kinds, onStatus });
    work.then((records) => {
      const last = records.filter((m) => m.kind === kind).at(-1);
      refresh(last ? last.id : null);
    }).catch((failure) => onStatus(errorText(failure)));
  }

  let busy = false;
  async function choose() {
    if (busy) return;
    const m = list.selectedItem;
    if (!m) {
      error.textContent = `Choose ${words.article}, or import one.`;
      return;
    }
    busy = true;
    error.textContent = '';
    try {
      await onPick?.(m);
      closeDialog?.();
    } catch (failure) {
      error.textContent = errorText(failure);
    } finally {
      busy = false;
    }
  }

  const popDrop = pushDropHandler((paths) => {
    runImport(paths);
    return true;
  });
  const importRow = el('div', 'bg-import-row');
  importRow.append(button('Import', 'btn small', () => runImport(null)), status);

  closeDialog = openModal({
    title,
    build: (body) => {
      body.append(importRow, emptyText, box);
      extra?.(body);
      body.append(error);
    },
    actions: [
      { label: 'Cancel' },
      { label: confirmLabel, primary: true, onClick: () => choose() },
    ],
    onClose: popDrop,
  });
  refresh(selectedId);
  if (!box.hidden) list.focus();
  return closeDialog;
}
