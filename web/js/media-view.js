// The Media tab: the library in sub-tabs by kind, as a list or a grid of
// pictures, a preview pane, Import (button or dropped files), Rename and Delete.
import * as api from './api.js';
import { button, confirmDialog, el, errorLine, field, input } from './components/form.js';
import { createGrid } from './components/grid.js';
import { createListbox } from './components/listbox.js';
import { openModal } from './components/modal.js';
import { createTabs } from './components/tabs.js';
import { updateDisplay } from './display.js';
import { reportError } from './error-log.js';
import { icon } from './icons.js';
import { describeMedia, loadMedia, mediaUrl, pushDropHandler } from './media.js';
import { createAudioPlayer } from './media-player.js';
import { chooseAndImport, importIntoLibrary, renderMediaCell, renderMediaRow } from './media-row.js';
import { afterNextFrame } from './next-frame.js';
import { getPref, setPref } from './prefs.js';

const SUB_TABS = [['all', 'All'], ['image', 'Images'], ['video', 'Videos'], ['audio', 'Audio']];
const EMPTY_TEXTS = {
  all: 'No media yet. Import images, videos or audio, or drop files here.',
  image: 'No images yet. Import some, or drop files here.',
  video: 'No videos yet. Import some, or drop files here.',
  audio: 'No audio yet. Import some, or drop files here.',
};
const KINDS = ['image', 'video', 'audio'];

const errorText = (error) => String(error?.message ?? error);
const plural = (n, word) => `${n} ${word}${n > 1 ? 's' : ''}`;

/** The uses named in the Delete question, in order. */
export function usesOf(usage, isDefaultBackground) {
  const uses = [];
  if (usage?.events > 0) uses.push(plural(usage.events, 'event'));
  if (usage?.items > 0) uses.push(plural(usage.items, 'run-sheet item'));
  if (usage?.themes > 0) uses.push(plural(usage.themes, 'theme'));
  if (isDefaultBackground) uses.push('the default background');
  return uses;
}

/** The index to select after the item at `index` left a list now `length` long. */
export const indexAfterDelete = (index, length) => (length === 0 ? -1 : Math.min(index, length - 1));

export function createMediaView({ store }) {
  const doc = document;
  const byId = (id) => doc.getElementById(id);
  const panes = byId('media-panes');
  const body = byId('media-list-body');
  const empty = byId('media-empty');
  const status = byId('media-status');
  const title = byId('media-title');
  const renameBtn = byId('btn-media-rename');
  const deleteBtn = byId('btn-media-delete');
  const preview = byId('media-preview');
  if (!panes || !body || !preview) return null;

  const storedTab = getPref('mediaTab');
  let subTab = SUB_TABS.some(([id]) => id === storedTab) ? storedTab : 'all';
  let view = getPref('mediaView') === 'grid' ? 'grid' : 'list';
  let selectedId = null;
  let previewTurn = 0; // a later selection or a release drops a preview still waiting
  let players = [];
  const filledWith = new Map(); // widget -> the library and sub-tab it shows

  const setStatus = (text) => {
    if (!status) return;
    status.textContent = text ?? '';
    status.hidden = !text;
  };

  const list = createListbox({
    label: 'Media library', rowHeight: 52, renderRow: renderMediaRow, getLabel: (m) => m.name, onSelect: pickStep,
  });
  const grid = createGrid({
    label: 'Media library, grid', renderCell: renderMediaCell, getLabel: (m) => m.name, onSelect: pickStep,
  });
  body.prepend(list.el, grid.el);
  body.classList.add('drop-zone');
  const shownWidget = () => (view === 'grid' ? grid : list);

  const tabs = createTabs({
    label: 'Media type',
    tabs: SUB_TABS.map(([id, label]) => ({ id, label })),
    value: subTab,
    onChange: (id) => {
      subTab = id;
      setPref('mediaTab', id);
      redraw();
    },
  });
  byId('media-tabs-slot')?.append(tabs.el);

  const seg = el('div', 'seg');
  seg.setAttribute('role', 'group');
  seg.setAttribute('aria-label', 'View');
  const viewButtons = {};
  for (const [id, words, iconName] of [['list', 'List view', 'list'], ['grid', 'Grid view', 'layout-grid']]) {
    const node = button('', 'seg-btn', () => {
      view = id;
      setPref('mediaView', id);
      redraw();
      shownWidget().focus();
    }, words);
    node.setAttribute('aria-label', words);
    node.append(icon(iconName, 14));
    viewButtons[id] = node;
    seg.append(node);
  }
  byId('media-view-toggle')?.append(seg);

  const items = () => {
    const all = store.get().mediaList ?? [];
    return subTab === 'all' ? all : all.filter((m) => m.kind === subTab);
  };

  function releasePreview() {
    previewTurn++;
    for (const player of players) player.dispose();
    players = [];
    for (const video of preview.querySelectorAll('video')) {
      video.pause();
      video.removeAttribute('src');
      video.load();
    }
    preview.replaceChildren();
  }

  function showPreview(m) {
    releasePreview();
    title.textContent = m ? m.name : 'Preview';
    renameBtn.disabled = !m;
    deleteBtn.disabled = !m;
    if (!m || panes.hidden) return;
    const info = el('div', 'media-info hint', describeMedia(m));
    if (m.kind === 'audio') {
      const player = createAudioPlayer(m);
      players.push(player);
      preview.append(player.el, info);
    } else if (m.kind === 'video') {
      const video = el('video', 'media-preview-img');
      video.muted = true;
      video.loop = true;
      video.autoplay = true;
      video.playsInline = true;
      video.src = mediaUrl(m);
      preview.append(video, info);
    } else {
      const img = el('img', 'media-preview-img');
      img.alt = m.name;
      img.draggable = false;
      img.src = mediaUrl(m);
      preview.append(img, info);
    }
  }

  // A picture after a picture changes the elements already there: new ones put
  // into the preview make the engine repaint the whole window, not the pane.
  function showPicture(m) {
    const [img, info] = preview.children;
    if (preview.children.length !== 2 || !img.matches('img.media-preview-img')) return false;
    title.textContent = m.name;
    img.alt = m.name;
    const url = mediaUrl(m);
    if (img.getAttribute('src') !== url) img.src = url;
    info.textContent = describeMedia(m);
    return true;
  }

  function selectStep(m) {
    previewTurn++;
    selectedId = m ? m.id : null;
    if (m?.kind === 'image' && !panes.hidden && showPicture(m)) return;
    showPreview(m ?? null);
  }

  // A pick in the list or the grid: the preview follows once the list's frame is
  // drawn. Drawn in one frame, the two changes far apart make the engine repaint
  // the whole window instead of their own boxes.
  function pickStep(m) {
    selectedId = m ? m.id : null;
    const turn = ++previewTurn;
    afterNextFrame(() => {
      if (turn === previewTurn) selectStep(m);
    });
  }

  function redraw(keepId = selectedId) {
    const all = store.get().mediaList ?? [];
    tabs.setCount('all', all.length);
    for (const kind of KINDS) tabs.setCount(kind, all.filter((m) => m.kind === kind).length);
    const shown = items();
    list.el.hidden = !(view === 'list' && shown.length);
    grid.el.hidden = !(view === 'grid' && shown.length);
    for (const [id, node] of Object.entries(viewButtons)) node.setAttribute('aria-pressed', id === view ? 'true' : 'false');
    const unread = store.get().mediaError;
    empty.textContent = unread ? `Could not load the media library: ${unread}` : EMPTY_TEXTS[subTab];
    empty.hidden = shown.length > 0;
    const widget = shownWidget();
    // Refilled only when the library or the sub-tab changed: showing the tab
    // again must not rebuild thousands of cards.
    const source = store.get().mediaList;
    const mark = filledWith.get(widget);
    if (!mark || mark.source !== source || mark.subTab !== subTab) {
      widget.setItems(shown);
      filledWith.set(widget, { source, subTab });
    }
    let index = shown.findIndex((m) => m.id === keepId);
    if (index < 0 && shown.length) index = 0;
    if (index >= 0) widget.select(index, { notify: false });
    selectStep(index >= 0 ? shown[index] : null);
  }

  async function afterImport(records) {
    if (!records.length) return;
    const last = records[records.length - 1];
    if (subTab !== 'all' && subTab !== last.kind) {
      subTab = 'all';
      tabs.select('all', { notify: false });
      setPref('mediaTab', 'all');
    }
    redraw(last.id);
    shownWidget().focus();
  }

  byId('btn-media-import')?.addEventListener('click', () => {
    chooseAndImport({ store, onStatus: setStatus }).then(afterImport).catch((error) => setStatus(errorText(error)));
  });

  // Registered for the life of the page; it takes drops only while this tab shows.
  pushDropHandler((paths) => {
    if (store.get().tab !== 'media') return false;
    importIntoLibrary({ store, paths, onStatus: setStatus }).then(afterImport).catch((error) => setStatus(errorText(error)));
    return true;
  });

  const selected = () => (store.get().mediaList ?? []).find((m) => m.id === selectedId) ?? null;

  function rename() {
    const m = selected();
    if (!m) return;
    const kindWord = m.kind === 'image' ? 'image' : m.kind === 'video' ? 'video' : 'audio';
    const name = input('media-name', m.name);
    const error = errorLine();
    let busy = false;
    const save = async (close) => {
      if (busy) return;
      busy = true;
      error.textContent = '';
      try {
        await api.renameMedia(m.id, name.value);
        await loadMedia(store);
        redraw(m.id);
        close();
      } catch (failure) {
        error.textContent = errorText(failure);
      } finally {
        busy = false;
      }
    };
    let closeDialog = null;
    closeDialog = openModal({
      title: `Rename ${kindWord}`,
      build: (box) => box.append(field('Name', 'media-name', name), error),
      actions: [
        { label: 'Cancel' },
        { label: 'Save', primary: true, onClick: (close) => save(close) },
      ],
      onEnter: () => save(closeDialog),
    });
    name.focus();
    name.select();
  }

  async function remove() {
    const m = selected();
    if (!m) return;
    try {
      const usage = await api.mediaUsage(m.id);
      const display = store.get().display ?? {};
      const isDefault = display.bgMode === 'media' && display.bgMedia === m.id;
      const uses = usesOf(usage, isDefault);
      const sure = await confirmDialog({
        openModal,
        title: 'Delete from library',
        confirmLabel: 'Delete',
        build: (box) => {
          const text = el('p', 'confirm-text');
          text.append('Delete ', el('b', '', m.name), ' from the library?');
          if (uses.length) {
            text.append(` It is used by ${uses.join(' and ')}. A background goes back to its default, and a run-sheet item that plays this file shows as missing.`);
          }
          box.append(text);
        },
      });
      if (!sure) return;
      const index = shownWidget().selectedIndex;
      await api.deleteMedia(m.id);
      if (isDefault) updateDisplay(store, { bgMode: 'color', bgMedia: null });
      await loadMedia(store);
      const shown = items();
      const next = indexAfterDelete(Math.max(0, index), shown.length);
      redraw(next >= 0 ? shown[next].id : null);
      shownWidget().focus();
    } catch (error) {
      setStatus(`"${m.name}" could not be deleted: ${errorText(error)}`);
      reportError(error, 'media delete');
    }
  }

  renameBtn?.addEventListener('click', rename);
  deleteBtn?.addEventListener('click', () => { remove(); });

  store.subscribe((state, changed) => {
    if (changed.includes('mediaList') || changed.includes('mediaError')) redraw();
    if (changed.includes('tab') && state.tab !== 'media') releasePreview();
  });

  redraw();

  const face = {
    get el() {
      return shownWidget().el;
    },
    focus: () => shownWidget().focus(),
    activate() {
      redraw();
      shownWidget().focus();
    },
    actions: {
      'item.delete': (event) => {
        if (event?.key !== 'Delete') return false;
        if (!shownWidget().el.contains(doc.activeElement)) return false;
        remove();
        return true;
      },
    },
  };
  return face;
}
