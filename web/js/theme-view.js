// The Themes tab: the theme list, the layers of the chosen theme, a live
// preview under the canvas editor, and the properties pane. Every edit goes to
// a working copy, into the undo history, and to the back end a quarter of a
// second after the last one.
import { createCanvasEditor } from './components/canvas-editor.js';
import { button, confirmDialog, el } from './components/form.js';
import { createListbox } from './components/listbox.js';
import { openModal } from './components/modal.js';
import { createSelect } from './components/select.js';
import { commitFocusedField, onCloseFlush } from './shell/close-guard.js';
import { resolveBackground } from './background.js';
import { updateDisplay } from './display.js';
import { icon } from './icons.js';
import { createMonitor } from './monitor.js';
import { createHistory, createSaveChain } from './theme-history.js';
import {
  addBackground, duplicateLayers, findLayer, firstLayerId, groupLayer, insertLayer, listRows, moveLayers, removeLayers,
  stepLayer, ungroupLayer,
} from './theme-layers.js';
import { createThemeProps } from './theme-props.js';
import { enrichTheme, loadThemes, onThemesReplacing, withThemeRow } from './theme.js';
import { SAMPLES, SAMPLE_INFO } from './theme-samples.js';

const KIND_LABELS = {
  group: 'Group', lyrics: 'Lyrics / verses', translit: 'Transliteration', reference: 'Reference', title: 'Title',
  next: 'Next slide', clock: 'Clock', timer: 'Service timer', text: 'Text', image: 'Image', shape: 'Shape',
};
const SHAPE_LABELS = { rectangle: 'Rectangle', ellipse: 'Ellipse', triangle: 'Triangle', line: 'Line', arrow: 'Arrow' };
const KIND_ICONS = {
  group: 'folder', lyrics: 'music', translit: 'languages', reference: 'book', title: 'heading', next: 'skip-forward',
  clock: 'clock', timer: 'timer', text: 'type', image: 'image',
};
const SHAPE_ICONS = { rectangle: 'square', ellipse: 'circle', triangle: 'triangle', line: 'minus', arrow: 'arrow-right' };
const layerIcon = (layer) => icon((layer.kind === 'shape' ? SHAPE_ICONS[layer.shape] : KIND_ICONS[layer.kind]) ?? 'square', 14);
const ADD_CHOICES = [
  ...['group', 'lyrics', 'translit', 'reference', 'title', 'next', 'clock', 'timer', 'text'].map((k) => ({ value: k, label: KIND_LABELS[k] })),
  { value: 'image', label: 'Image…' },
  ...Object.entries(SHAPE_LABELS).map(([value, label]) => ({ value, label })),
];
const FILTER = { name: 'VesperLumen theme', extensions: ['vltheme'] };

const errorText = (error) => String(error?.message ?? error);
const copy = (value) => JSON.parse(JSON.stringify(value));

export function createThemeView({ store, api, root }) {
  const doc = root.ownerDocument;
  const byId = (id) => doc.getElementById(id);
  const status = byId('theme-status');
  const undoBtn = byId('btn-undo');
  const redoBtn = byId('btn-redo');
  const head = {
    default: byId('btn-theme-default'), duplicate: byId('btn-theme-duplicate'), delete: byId('btn-theme-delete'),
    import: byId('btn-theme-import'), export: byId('btn-theme-export'),
  };

  const state = {
    id: null, theme: null, name: '', selected: null, picks: [], cursor: null, sample: 'song', collapsed: new Set(),
  };
  const history = createHistory();
  const saves = createSaveChain({
    take: () => (state.theme && state.id != null ? { id: state.id, name: state.name, theme: copy(state.theme) } : null),
    // The screens show the change while it is being written; a save that fails
    // puts back the stored row, unless the list has been replaced meanwhile.
    save: async ({ id, name, theme }) => {
      const rowOf = () => (store.get().themeList ?? []).find((row) => row.id === id);
      const stored = rowOf();
      const saving = api.updateTheme(id, name, theme);
      store.set(withThemeRow(store.get(), id, name, theme));
      try {
        await saving;
        setStatus('');
      } catch (error) {
        if (stored && rowOf()?.theme === theme) store.set(withThemeRow(store.get(), id, stored.name, stored.theme));
        setStatus(errorText(error), true);
      }
    },
  });

  function setStatus(text, isError = false) {
    if (!status) return;
    status.textContent = text ?? '';
    status.classList.toggle('error', !!text && isError);
  }

  const defaultId = () => {
    const { themes = {}, themeList = [], display } = store.get();
    return display?.themeId != null && themes[display.themeId] ? display.themeId : themeList[0]?.id ?? null;
  };

  function displayName(layer) {
    if (layer.name) return layer.name;
    if (layer.kind === 'text') return `Text: ${String(layer.text ?? '').split('\n')[0] || '(empty)'}`;
    if (layer.kind === 'image') {
      const item = layer.media_id != null ? store.get().media?.[layer.media_id] : null;
      return `Image: ${item?.name ?? '(none chosen)'}`;
    }
    if (layer.kind === 'shape') return SHAPE_LABELS[layer.shape] ?? 'Shape';
    return KIND_LABELS[layer.kind] ?? layer.kind;
  }

  // ---- Theme list --------------------------------------------------------------
  const list = createListbox({
    label: 'Themes',
    getLabel: (row) => row.name,
    renderRow: (node, row) => {
      node.append(el('span', 'row-title', row.name));
      if (row.id === defaultId()) node.append(el('span', 'row-meta', 'default'));
    },
    onPick: (row) => chooseTheme(row.id),
  });
  byId('themes-list-body')?.append(list.el);

  function drawList() {
    const rows = store.get().themeList ?? [];
    list.setItems(rows, { keepSelection: true });
    const index = rows.findIndex((r) => r.id === state.id);
    if (index >= 0) list.select?.(index, { notify: false });
  }

  // ---- Preview and canvas -----------------------------------------------------------
  const previewBox = byId('theme-preview');
  previewBox?.classList.add('theme-monitor');
  const monitor = previewBox ? createMonitor(previewBox) : null;
  function preview() {
    if (!monitor || !state.theme) return;
    const { display, media } = store.get();
    monitor.render({
      columns: copy(SAMPLES[state.sample]?.columns ?? SAMPLES.song.columns),
      widget: null,
      background: resolveBackground(null, display, media),
      theme: enrichTheme(state.theme, store),
      transition: null,
      info: SAMPLE_INFO,
      black: false,
      display,
    });
  }

  // A move keeps the layer's size, and so its fitted text: its drawn element only
  // goes to the new place. The full redraw, every layer built and fitted again,
  // follows on the drop.
  function moveDrawn(layer) {
    const host = previewBox.querySelector('.layer-host');
    const node = host && [...host.children].find((child) => child.dataset.layerId === layer.id);
    if (!node) return false;
    node.style.left = `${(host.clientWidth * layer.x) / 100}px`;
    node.style.top = `${(host.clientHeight * layer.y) / 100}px`;
    return true;
  }

  const canvas = previewBox ? createCanvasEditor({
    box: previewBox,
    getItems: () => (state.theme ? state.theme.layers.filter((l) => l.visible && !l.locked)
      .map((l) => ({ id: l.id, label: displayName(l), x: l.x, y: l.y, w: l.w, h: l.h })) : []),
    onChange: (id, rect) => {
      const layer = findLayer(state.theme, id)?.layer;
      if (!layer) return;
      const sameSize = rect.w === layer.w && rect.h === layer.h;
      Object.assign(layer, rect);
      if (!sameSize || !moveDrawn(layer)) preview();
      props.updatePosition();
    },
    onCommit: () => change(),
    onSelect: (id) => {
      if (id == null) return;
      selectLayer(id);
    },
    onDelete: () => deleteSelection(),
    onDuplicate: () => run(() => duplicateLayers(state.theme, state.picks)),
    onUndo: () => undo(),
    onRedo: () => redo(),
  }) : null;

  // ---- Layers list ------------------------------------------------------------------
  const layersHost = byId('layers-host');
  const layerTools = el('div', 'tool-row layer-tools');
  const tools = {
    group: button('Group', 'btn small', () => run(() => groupLayer(state.theme, state.picks)), 'Put the selected layers in one new group'),
    ungroup: button('Ungroup', 'btn small', () => run(() => ungroupLayer(state.theme, state.picks)), "Dissolve the group, or take the selected layer out of it"),
    duplicate: button('Duplicate', 'btn small', () => run(() => duplicateLayers(state.theme, state.picks)), 'Duplicate (Cmd/Ctrl+D)'),
    delete: button('Delete', 'btn small', () => deleteSelection(), 'Delete (Delete key)'),
    up: button('Up', 'btn small', () => step(-1), 'Move up the list (Alt+Up)'),
    down: button('Down', 'btn small', () => step(1), 'Move down the list (Alt+Down)'),
  };
  layerTools.append(...Object.values(tools));
  const layerList = el('div', 'layer-list');
  layerList.setAttribute('role', 'tree');
  layerList.setAttribute('aria-label', 'Layers');
  layerList.tabIndex = 0;
  layersHost?.append(el('div', 'pane-title', 'Layers'), layerTools, layerList);

  function toggleButton(label, on, title, onClick) {
    const b = button(label, 'btn tiny toggle', (event) => {
      event.stopPropagation();
      onClick();
    }, title);
    b.setAttribute('aria-pressed', on ? 'true' : 'false');
    return b;
  }

  function flip(layer, key) {
    const value = !layer[key];
    const targets = state.picks.includes(layer.id) ? state.picks : [layer.id];
    for (const id of targets) {
      const l = findLayer(state.theme, id)?.layer;
      if (l) l[key] = value;
    }
    change();
  }

  // What the rows show: an edit that changes none of it (most property changes)
  // leaves the list as it is.
  let drawnRows = null;
  function rowsShown(rows) {
    const multi = state.picks.length > 1;
    return JSON.stringify(rows.map(({ layer, parent }) => [layer.id, displayName(layer), layer.kind, layer.shape,
      layer.visible, layer.locked, !!parent, state.collapsed.has(layer.id), layer.id === state.selected,
      multi && state.picks.includes(layer.id)]));
  }

  function drawLayers() {
    const rows = state.theme ? listRows(state.theme, state.collapsed) : [];
    const shown = state.theme ? rowsShown(rows) : null;
    if (shown !== null && shown === drawnRows && layerList.childElementCount === rows.length) {
      drawTools();
      return;
    }
    drawnRows = shown;
    layerList.replaceChildren();
    if (!state.theme) return;
    for (const { layer, parent } of rows) {
      const row = el('div', 'layer-row');
      row.dataset.id = layer.id;
      row.setAttribute('role', 'treeitem');
      row.setAttribute('aria-selected', layer.id === state.selected ? 'true' : 'false');
      row.classList.toggle('picked', state.picks.length > 1 && state.picks.includes(layer.id));
      row.classList.toggle('hidden-layer', !layer.visible);
      if (parent) row.style.paddingLeft = '16px';
      if (layer.kind === 'group') {
        const folded = state.collapsed.has(layer.id);
        row.append(toggleButton(folded ? '▸' : '▾', !folded, folded ? 'Show the group' : "Hide the group's layers", () => {
          if (folded) state.collapsed.delete(layer.id);
          else state.collapsed.add(layer.id);
          drawLayers();
        }));
      }
      row.append(layerIcon(layer), el('span', 'layer-name', displayName(layer)));
      row.append(toggleButton(layer.locked ? 'Unlock' : 'Lock', layer.locked, layer.locked ? 'Unlock' : 'Lock', () => flip(layer, 'locked')));
      row.append(toggleButton(layer.visible ? 'Hide' : 'Show', !layer.visible, layer.visible ? 'Hide' : 'Show', () => flip(layer, 'visible')));
      row.addEventListener('click', (event) => {
        if (rowDrag?.moved) return;
        clickRow(layer.id, event);
      });
      row.addEventListener('pointerdown', (event) => {
        if (event.button !== 0 || event.target.closest('button')) return;
        rowDrag = { id: layer.id, x: event.clientX, y: event.clientY, moved: false };
      });
      layerList.append(row);
    }
    drawTools();
  }

  // Dragging rows: after 5 pixels the row (with the other picked rows) moves to
  // where it is dropped, by the pointer's height within the row under it.
  let rowDrag = null;
  function dropPlace(event) {
    const row = doc.elementFromPoint(event.clientX, event.clientY)?.closest?.('.layer-row');
    if (!row || !layerList.contains(row)) return null;
    const at = findLayer(state.theme, row.dataset.id);
    if (!at) return null;
    const r = row.getBoundingClientRect();
    const f = (event.clientY - r.top) / (r.height || 1);
    const isGroup = at.layer.kind === 'group';
    if (isGroup && f >= 0.25 && f < 0.75) return { id: at.layer.id, where: 'end' };
    if (isGroup && f >= 0.75 && !state.collapsed.has(at.layer.id)) return { id: at.layer.id, where: 'start' };
    return { id: at.layer.id, where: f < 0.5 ? 'above' : 'below' };
  }
  const DROP_CLASSES = { above: 'drop-above', below: 'drop-below', end: 'drop-into', start: 'drop-start' };
  function markDrop(place) {
    for (const row of layerList.querySelectorAll('.drop-above, .drop-below, .drop-into, .drop-start')) {
      row.classList.remove(...Object.values(DROP_CLASSES));
    }
    if (!place) return;
    const row = [...layerList.children].find((node) => node.dataset.id === place.id);
    row?.classList.add(DROP_CLASSES[place.where]);
  }
  doc.addEventListener('pointermove', (event) => {
    if (!rowDrag) return;
    if (!rowDrag.moved && Math.abs(event.clientX - rowDrag.x) + Math.abs(event.clientY - rowDrag.y) >= 5) {
      rowDrag.moved = true;
      layerList.classList.add('dragging');
    }
    if (rowDrag.moved) markDrop(dropPlace(event));
  });
  doc.addEventListener('pointerup', (event) => {
    const drag = rowDrag;
    if (!drag) return;
    // The click that follows this pointer up still sees the drag.
    setTimeout(() => { if (rowDrag === drag) rowDrag = null; }, 0);
    markDrop(null);
    layerList.classList.remove('dragging');
    if (!drag.moved || !state.theme) return;
    const place = dropPlace(event);
    if (!place) return;
    const listed = listRows(state.theme, state.collapsed).map((r) => r.layer.id);
    const movers = state.picks.includes(drag.id) ? listed.filter((id) => state.picks.includes(id)) : [drag.id];
    run(() => moveLayers(state.theme, movers, place.id, place.where));
  });

  // The rows from the selected one to `to`, in list order.
  function pickRange(ids, from, to) {
    const a = ids.indexOf(from);
    const b = ids.indexOf(to);
    return ids.slice(Math.min(a, b), Math.max(a, b) + 1);
  }

  function clickRow(id, event) {
    const ids = listRows(state.theme, state.collapsed).map((r) => r.layer.id);
    if (event.shiftKey && state.selected != null) {
      state.cursor = id;
      state.picks = pickRange(ids, state.selected, id);
    } else if (event.ctrlKey || event.metaKey) {
      state.picks = state.picks.includes(id) ? state.picks.filter((p) => p !== id) : [...state.picks, id];
      state.selected = state.picks[0] ?? null;
      redraw();
      return;
    } else {
      state.picks = [id];
      state.selected = id;
      state.cursor = id;
    }
    redraw();
  }

  layerList.addEventListener('keydown', (event) => {
    if (!state.theme) return;
    const mod = event.ctrlKey || event.metaKey;
    if ((event.key === 'Delete' || event.key === 'Backspace') && !mod) {
      event.preventDefault();
      deleteSelection();
    } else if (event.altKey && (event.key === 'ArrowUp' || event.key === 'ArrowDown')) {
      event.preventDefault();
      step(event.key === 'ArrowUp' ? -1 : 1);
    } else if (mod && event.key.toLowerCase() === 'a') {
      event.preventDefault();
      state.picks = listRows(state.theme, state.collapsed).map((r) => r.layer.id);
      redraw();
    } else if (mod && event.key.toLowerCase() === 'z') {
      event.preventDefault();
      if (event.shiftKey) redo();
      else undo();
    } else if (!mod && (event.key === 'ArrowUp' || event.key === 'ArrowDown')) {
      event.preventDefault();
      const ids = listRows(state.theme, state.collapsed).map((r) => r.layer.id);
      const delta = event.key === 'ArrowUp' ? -1 : 1;
      if (event.shiftKey && state.selected != null) {
        // Shift extends the range from the selected row to a moving far end.
        const at = ids.indexOf(ids.includes(state.cursor) ? state.cursor : state.selected) + delta;
        if (at < 0 || at >= ids.length) return;
        state.cursor = ids[at];
        state.picks = pickRange(ids, state.selected, state.cursor);
        redraw();
        return;
      }
      const at = ids.indexOf(state.selected) + delta;
      if (at >= 0 && at < ids.length) selectLayer(ids[at]);
    }
  });

  function drawTools() {
    const picked = state.picks.map((id) => findLayer(state.theme, id)).filter(Boolean);
    tools.group.disabled = !picked.some((at) => !at.parent && at.layer.kind !== 'group');
    tools.ungroup.disabled = !picked.some((at) => at.parent || at.layer.kind === 'group');
    tools.duplicate.disabled = state.selected == null;
    tools.delete.disabled = state.selected == null;
    tools.up.disabled = picked.length !== 1;
    tools.down.disabled = picked.length !== 1;
  }

  // ---- Editing ------------------------------------------------------------------------
  const propsForm = byId('theme-form') ?? el('div');
  const props = createThemeProps(propsForm, {
    theme: () => state.theme,
    selected: () => state.selected,
    picks: () => state.picks,
    name: () => state.name,
    rename: (text) => {
      const name = text.trim();
      if (name) state.name = name;
    },
    change: () => change(),
    preview: () => preview(),
    addBox: (groupId) => run(() => addBackground(state.theme, groupId)),
    addToGroup: (kind, groupId) => {
      run(() => insertLayer(state.theme, kind, groupId));
      canvas?.focus();
    },
    run: (operation) => run(operation),
    pickPicture: (onPick) => pickPicture(onPick),
    remove: () => deleteSelection(),
    themeRows: () => store.get().themeList ?? [],
    currentId: () => state.id,
    layersReplaced: () => {
      state.selected = firstLayerId(state.theme);
      state.picks = state.selected ? [state.selected] : [];
      change();
    },
    displayName,
  });

  const snapshot = () => JSON.stringify({ name: state.name, theme: state.theme });

  function redraw() {
    drawLayers();
    canvas?.select(findLayer(state.theme ?? { layers: [] }, state.selected)?.parent?.id ?? state.selected, false);
    props.draw();
    preview();
    drawButtons();
  }

  // The save's delay starts before the redraw, which can take a frame or more.
  function change() {
    history.push(snapshot());
    saves.schedule();
    redraw();
  }

  function selectLayer(id) {
    state.selected = id;
    state.cursor = id;
    state.picks = id == null ? [] : [id];
    redraw();
  }

  // Runs a layer operation; its error goes to the status line and nothing changes.
  function run(operation) {
    if (!state.theme) return;
    const before = copy(state.theme);
    const result = operation() ?? {};
    if (result.error && !result.picks?.length) {
      state.theme = before;
      setStatus(result.error, true);
      return;
    }
    if (result.error) setStatus(result.error, true);
    if (result.unfold) state.collapsed.delete(result.unfold);
    const picks = result.picks ?? (result.id ? [result.id] : null);
    if (picks) {
      state.picks = picks;
      state.selected = picks[0] ?? null;
    }
    change();
  }

  function deleteSelection() {
    if (!state.theme || state.selected == null) return;
    const targets = state.picks.length ? state.picks : [state.selected];
    const { id } = removeLayers(state.theme, targets);
    state.selected = id;
    state.picks = id == null ? [] : [id];
    change();
  }

  function step(delta) {
    if (state.picks.length !== 1) return;
    if (stepLayer(state.theme, state.picks[0], delta)) change();
  }

  function restore(text) {
    if (text == null) return;
    const { name, theme } = JSON.parse(text);
    state.name = name;
    state.theme = theme;
    if (!findLayer(theme, state.selected)) {
      state.selected = firstLayerId(theme);
      state.picks = state.selected ? [state.selected] : [];
    } else {
      state.picks = state.picks.filter((id) => findLayer(theme, id));
    }
    saves.schedule();
    redraw();
  }
  const undo = () => restore(history.undo());
  const redo = () => restore(history.redo());
  undoBtn?.addEventListener('click', undo);
  redoBtn?.addEventListener('click', redo);

  function drawButtons() {
    if (undoBtn) undoBtn.disabled = !history.canUndo();
    if (redoBtn) redoBtn.disabled = !history.canRedo();
    const has = state.id != null;
    head.delete.disabled = !has;
    head.duplicate.disabled = !has;
    head.export.disabled = !has;
    head.default.disabled = !has || defaultId() === state.id;
  }

  // ---- Choosing and managing themes ------------------------------------------------------
  function chooseTheme(id) {
    const row = store.get().themes?.[id];
    if (!row) return;
    // A field still being typed in belongs to the theme being left.
    commitFocusedField(propsForm);
    if (state.id !== id) saves.flush();
    state.id = id;
    state.name = row.name;
    state.theme = copy(row.theme);
    state.selected = firstLayerId(state.theme);
    state.picks = state.selected ? [state.selected] : [];
    history.reset(snapshot());
    drawList();
    redraw();
  }

  // Drops the working copy: what it holds must never be saved over the theme
  // that has its id next.
  function dropWorkingCopy() {
    saves.cancel();
    state.id = null;
    state.theme = null;
    state.selected = null;
    state.picks = [];
    history.clear();
  }

  function openFirst() {
    const first = store.get().themeList?.[0];
    if (first) chooseTheme(first.id);
    else {
      drawList();
      redraw();
    }
  }

  onThemesReplacing(() => {
    dropWorkingCopy();
    return saves.idle();
  });

  const sampleSelect = createSelect({
    label: 'Preview content',
    onChange: (value) => {
      state.sample = value;
      preview();
    },
  });
  sampleSelect.setOptions(Object.entries(SAMPLES).map(([value, s]) => ({ value, label: s.label })));
  sampleSelect.setValue(state.sample);
  byId('theme-sample-slot')?.append(sampleSelect.el);

  const addSelect = createSelect({
    label: 'Add a layer',
    placeholder: 'Add layer',
    onChange: (value) => {
      addSelect.setValue(null);
      if (value === 'image') addPicture();
      else run(() => insertLayer(state.theme, value, state.selected));
      canvas?.focus();
    },
  });
  addSelect.setOptions(ADD_CHOICES);
  byId('layer-add-slot')?.append(addSelect.el);

  async function pickPicture(onPick) {
    const picker = await import('./media-picker.js').catch(() => null);
    picker?.openMediaPicker({ store, onPick });
  }
  const addPicture = () => pickPicture((item) => run(() => insertLayer(state.theme, 'image', state.selected, { media_id: item.id })));

  head.default?.addEventListener('click', () => {
    if (state.id == null) return;
    updateDisplay(store, { themeId: state.id });
  });

  head.duplicate?.addEventListener('click', async () => {
    if (state.id == null) return;
    await saves.flush();
    try {
      const created = await api.createTheme(`${state.name} copy`, copy(state.theme));
      await loadThemes(store);
      const id = created?.id ?? created;
      if (store.get().themes?.[id]) chooseTheme(id);
    } catch (error) {
      setStatus(errorText(error), true);
    }
  });

  head.delete?.addEventListener('click', async () => {
    if (state.id == null) return;
    const id = state.id;
    const name = state.name;
    const ok = await confirmDialog({
      openModal,
      title: 'Delete theme',
      confirmLabel: 'Delete',
      build: (body) => {
        const text = el('p');
        text.append('Delete ', el('strong', '', name), '? Events and items that use it go back to the default theme.');
        body.append(text);
      },
    });
    if (!ok) return;
    saves.cancel();
    await saves.idle();
    try {
      await api.deleteTheme(id);
      dropWorkingCopy();
      if (store.get().display?.themeId === id) updateDisplay(store, { themeId: null });
      await loadThemes(store);
      openFirst();
    } catch (error) {
      setStatus(errorText(error), true);
    }
  });

  head.export?.addEventListener('click', async () => {
    if (state.id == null) return;
    await saves.flush();
    const name = state.name;
    try {
      let path = await api.chooseSavePath({ title: 'Export theme', defaultPath: `${name}.vltheme`, filters: [FILTER] });
      if (!path) return;
      path = String(path);
      if (!path.toLowerCase().endsWith('.vltheme')) path += '.vltheme';
      await api.exportTheme(state.id, path);
      setStatus(`Saved "${name}" as a theme file.`);
    } catch (error) {
      setStatus(errorText(error), true);
    }
  });

  head.import?.addEventListener('click', async () => {
    try {
      const chosen = await api.chooseFiles({ title: 'Import theme', multiple: false, filters: [FILTER] });
      const path = Array.isArray(chosen) ? chosen[0] : chosen;
      if (!path) return;
      const created = await api.importTheme(String(path));
      await loadThemes(store);
      const id = created?.id ?? created;
      const row = store.get().themes?.[id];
      if (row) chooseTheme(id);
      setStatus(`Added "${row?.name ?? 'the theme'}".`);
    } catch (error) {
      setStatus(errorText(error), true);
    }
  });

  // ---- Following the store, leaving the page ----------------------------------------------
  store.subscribe((_s, changed) => {
    if (changed.includes('themeList')) {
      drawList();
      if (state.id == null && store.get().tab === 'themes') openFirst();
    }
    if (changed.includes('display') || changed.includes('media')) {
      drawList();
      drawLayers();
      preview();
      drawButtons();
    }
  });
  doc.addEventListener('visibilitychange', () => {
    if (doc.visibilityState === 'hidden') saves.flush();
  });
  globalThis.addEventListener?.('pagehide', () => saves.flush());
  onCloseFlush(() => saves.flush());

  return {
    el: list.el,
    focus: () => list.focus(),
    activate() {
      drawList();
      if (state.id == null || !store.get().themes?.[state.id]) openFirst();
      list.focus();
    },
    actions: {},
    /** Saves a pending edit now; settles when every save has ended. */
    flush: () => saves.flush(),
  };
}
