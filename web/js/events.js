// The Events tab: the list of events (or templates), the run sheet of the
// selected event with its editing, and the Slides pane that presents it
// (js/event-presenter). Loads that can overlap take a token; an answer that a
// newer load overtook is dropped. Failures of loads and buttons are shown in
// the run-sheet pane's status line and logged.
import * as api from './api.js';
import { describeBackground } from './background.js';
import { el } from './components/form.js';
import { errorText } from './components/form-dialog.js';
import { createListbox } from './components/listbox.js';
import { createSelect } from './components/select.js';
import { createTabs } from './components/tabs.js';
import {
  confirmDeleteEvent, openBibleDialog, openClockDialog, openEventDialog, openNameDialog, openSongPicker, openTextDialog,
  openTimerDialog,
} from './event-dialogs.js';
import { createEventList } from './event-chooser.js';
import { createItemTarget } from './event-item-target.js';
import {
  ADD_KINDS, KIND_TAG, liveItemId, liveOutOfStep, bgOf, MEDIA_KINDS, setLang, today,
} from './event-logic.js';
import { createEventPresenter } from './event-presenter.js';
import { reportError } from './error-log.js';
import { openMediaItemDialog } from './media-item-dialog.js';
import { audioPlayingId, stopAudio } from './media-player.js';
import { importOptional } from './shell/modules.js';

const ITEM_ROW_HEIGHT = 40;
const EMPTY_EVENTS = 'No events yet. Create one to plan your service.';
const EMPTY_TEMPLATES = 'No templates yet. Open an event, choose Edit event and then Save as template.';
const EMPTY_SHEET = 'This run sheet is empty. Use Add to put songs, Bible passages, text slides, images, videos or audio in it.';

const byId = (id) => document.getElementById(id);

function statusLine() {
  let node = byId('runsheet-status');
  if (!node) {
    node = el('div', 'status-line');
    node.id = 'runsheet-status';
    byId('runsheet-body')?.before(node);
  }
  node.setAttribute('role', 'status');
  node.hidden = true;
  return node;
}

function textWithLang(className, text, lang) {
  const node = el('span', className, text);
  setLang(node, lang);
  return node;
}

export function createEventsView(context) {
  const { store, setLive, versions = [], defaultTranslations = [], editSong = null, use = () => null } = context;
  let events = [];
  let event = null;
  let items = [];
  let showingTemplates = false;
  let eventsToken = 0;
  let loadToken = 0;
  let markedItem = -1;

  const countEl = byId('events-count');
  const emptyEvents = byId('events-empty');
  const emptySheet = byId('runsheet-empty');
  const emptySheetText = byId('runsheet-empty-text');
  const sheetTitle = byId('runsheet-title');
  const newBtn = byId('btn-event-new');
  const useBtn = byId('btn-template-use');
  const printBtn = byId('btn-event-export');
  const editEventBtn = byId('btn-event-edit');
  const upBtn = byId('btn-item-up');
  const downBtn = byId('btn-item-down');
  const removeBtn = byId('btn-item-remove');
  const editItemBtn = byId('btn-item-edit');
  const status = statusLine();

  function fail(what, error) {
    const text = `${what}: ${errorText(error)}`;
    status.textContent = text;
    status.hidden = false;
    reportError(text, 'events');
  }
  const clearStatus = () => {
    status.textContent = '';
    status.hidden = true;
  };
  // Runs a button's work; its failure goes to the status line.
  const guarded = (what, work) => async (...args) => {
    try {
      await work(...args);
    } catch (error) {
      fail(what, error);
    }
  };

  // ---- The events list -------------------------------------------------------------

  const tabs = createTabs({
    label: 'Events or templates',
    tabs: [{ id: 'events', label: 'Events' }, { id: 'templates', label: 'Templates' }],
    value: 'events',
    onChange: (id) => {
      showingTemplates = id === 'templates';
      loadEvents(null);
    },
  });
  byId('events-tabs-slot')?.append(tabs.el);

  const eventList = createEventList({
    onSelect: (summary) => openEvent(summary),
    onActivate: () => { if (items.length) runList.focus(); },
  });
  byId('events-list-body')?.prepend(eventList.el);

  // ---- The run sheet ---------------------------------------------------------------

  const runList = createListbox({
    label: 'Run sheet',
    rowHeight: ITEM_ROW_HEIGHT,
    renderRow: (row, item) => drawItemRow(row, item),
    onSelect: (_item, index) => {
      presenter.showItem(index);
      refreshButtons();
    },
    onActivate: () => presenter.focus(),
  });
  byId('runsheet-body')?.prepend(runList.el);

  function drawItemRow(row, item) {
    row.classList.add('run-item');
    if (item.missing) row.classList.add('missing');
    const tag = KIND_TAG[item.kind] ?? { text: 'Item', kind: 'custom' };
    const state = store.get();
    const inherited = (item.bg?.mode ?? 'inherit') === 'inherit';
    const shown = describeBackground(item.eff ?? null, state.display, state.media ?? {});
    const chip = el('span', inherited ? 'bg-chip inherited' : 'bg-chip');
    chip.style.background = shown.color ?? 'transparent';
    if (shown.image) {
      const img = el('img', 'bg-thumb');
      img.alt = '';
      img.src = shown.image;
      chip.append(img);
    }
    chip.title = `Background: ${shown.label}${inherited ? ' (same as above)' : ''}`;
    const text = el('span', 'run-item-text');
    text.append(textWithLang('run-item-title', item.title, item.lang), el('span', 'run-item-sub', item.subtitle ?? ''));
    row.append(el('span', `tag tag-${tag.kind}`, tag.text), text, chip);
  }

  const selectedItem = () => runList.selectedItem;

  const presenter = createEventPresenter({
    store,
    setLive,
    versions,
    use,
    sheet: {
      items: () => items,
      event: () => event,
      selectRow: (index) => {
        runList.select(index, { notify: false });
        refreshButtons();
      },
      reload: (select) => loadItems(select),
      fail,
      // Only that failure's own message goes: any other still stands.
      clearFailure: (what) => {
        if (status.textContent.startsWith(`${what}: `)) clearStatus();
      },
    },
  });

  const { target: backgroundTarget, notify: notifyBackground } = createItemTarget({
    store,
    selected: selectedItem,
    reload: (select) => loadItems(select),
    fail,
  });

  // ---- Loading ---------------------------------------------------------------------

  function showEventsEmpty() {
    const none = events.length === 0;
    if (emptyEvents) {
      emptyEvents.textContent = showingTemplates ? EMPTY_TEMPLATES : EMPTY_EVENTS;
      emptyEvents.hidden = !none;
    }
    eventList.el.hidden = none;
    if (countEl) countEl.textContent = none ? '' : String(events.length);
    if (newBtn) newBtn.hidden = showingTemplates;
    if (useBtn) useBtn.hidden = !showingTemplates;
  }

  /** The list again, with `selectId` (default: the selected event) selected, then its run sheet. */
  async function loadEvents(selectId = event?.id ?? null, selectItem = null) {
    const token = ++eventsToken;
    let rows;
    try {
      rows = await api.listEvents(showingTemplates);
    } catch (error) {
      if (token === eventsToken) fail('Could not load the events', error);
      return;
    }
    if (token !== eventsToken) return;
    events = Array.isArray(rows) ? rows : [];
    eventList.setItems(events);
    showEventsEmpty();
    let index = events.findIndex((row) => row.id === selectId);
    if (index < 0 && events.length) index = 0;
    const keepItem = index >= 0 && events[index].id === event?.id ? (selectItem ?? { id: selectedItem()?.id }) : selectItem;
    event = index >= 0 ? events[index] : null;
    if (index >= 0) eventList.select(index, { notify: false });
    await loadItems(keepItem ?? {});
  }

  function openEvent(summary) {
    event = summary;
    clearStatus();
    loadItems({});
  }

  /** The run sheet of the selected event; `select` names the item to select by { id } or { index }. */
  async function loadItems(select = {}) {
    const token = ++loadToken;
    const forEvent = event;
    let list = [];
    if (forEvent) {
      try {
        list = await api.listEventItems(forEvent.id);
      } catch (error) {
        if (token === loadToken) fail('Could not load the run sheet', error);
        return;
      }
    }
    if (token !== loadToken) return;
    presenter.newSheet();
    items = Array.isArray(list) ? list : [];
    sheetTitle?.replaceChildren(forEvent?.name || 'Run sheet');
    if (emptySheetText) emptySheetText.textContent = EMPTY_SHEET;
    if (emptySheet) emptySheet.hidden = !forEvent || items.length > 0;
    runList.el.hidden = items.length === 0;
    markedItem = -1;
    runList.setItems(items);
    refreshLiveMarks();
    refreshLiveBackground();
    let index = select.id != null ? items.findIndex((item) => item.id === select.id) : -1;
    if (index < 0 && Number.isInteger(select.index)) index = Math.min(select.index, items.length - 1);
    if (index < 0 && items.length) index = 0;
    if (index >= 0) {
      runList.select(index, { notify: false });
      await presenter.showItem(index);
    } else {
      presenter.clear();
    }
    refreshButtons();
  }

  function refreshButtons() {
    const item = selectedItem();
    const at = runList.selectedIndex;
    if (editEventBtn) editEventBtn.disabled = !event;
    if (printBtn) printBtn.disabled = !event || items.length === 0;
    addMenu.el.disabled = !event;
    if (upBtn) upBtn.disabled = !item || at <= 0;
    if (downBtn) downBtn.disabled = !item || at >= items.length - 1;
    if (editItemBtn) editItemBtn.disabled = !item || item.missing;
    if (removeBtn) removeBtn.disabled = !item;
    notifyBackground();
  }

  function refreshLiveMarks() {
    const id = liveItemId(store.get().live);
    const index = id === null ? -1 : items.findIndex((item) => item.id === id);
    if (markedItem >= 0 && markedItem !== index) runList.markRow(markedItem, 'is-live', false);
    if (index >= 0) runList.markRow(index, 'is-live', true);
    markedItem = index;
  }

  // A live slide of this run sheet follows its item's new background, transition and theme.
  function refreshLiveBackground() {
    const live = store.get().live;
    const id = liveItemId(live);
    const item = id === null ? null : items.find((it) => it.id === id);
    if (!item || !liveOutOfStep(live, item)) return;
    setLive({ ...live, bg: bgOf(item), transition: item.transition ?? null, theme: item.theme_eff ?? null });
  }

  function redrawRows() {
    markedItem = -1;
    runList.setItems(items, { keepSelection: true });
    refreshLiveMarks();
    notifyBackground();
  }

  // ---- Editing the run sheet -----------------------------------------------------------

  const addMenu = createSelect({
    label: 'Add to run sheet',
    placeholder: 'Add',
    onChange: (kind) => {
      addMenu.setValue(null);
      openAddDialog(kind);
    },
  });
  addMenu.setOptions(ADD_KINDS.map(([value, label]) => ({ value, label })));
  byId('add-item-slot')?.append(addMenu.el);

  async function addItem(payload) {
    const forEvent = event;
    const id = await api.addEventItem(forEvent.id, payload);
    if (event?.id === forEvent.id) await loadEvents(forEvent.id, { id });
  }

  function openItemDialog(kind, item, onSave) {
    const dialogs = {
      song: () => openSongPicker({ onPick: (song) => onSave({ kind: 'song', song_id: song.id }) }),
      bible: () => openBibleDialog({ versions, defaultTranslations, item, onSave, use }),
      slide: () => openTextDialog({ item, onSave }),
      clock: () => openClockDialog({ item, onSave }),
      timer: () => openTimerDialog({ item, onSave }),
    };
    if (MEDIA_KINDS.includes(kind)) return openMediaItemDialog({ ...context, store, kind, item, onSave });
    return dialogs[kind]?.();
  }

  function openAddDialog(kind) {
    if (!event || !kind) return;
    openItemDialog(kind, null, (payload) => addItem(payload));
  }

  // The index of the item's slide that is live, or null.
  function liveIndexOf(item) {
    const live = store.get().live;
    return liveItemId(live) === item.id ? live.index : null;
  }

  // After an edit, the slide that was live goes live again as the item now
  // reads (the last one when it has fewer), or nothing when it has none.
  function putLiveAgain(item, liveIndex) {
    if (liveIndex === null || liveItemId(store.get().live) !== item.id) return;
    const again = items.find((it) => it.id === item.id);
    if (!again || presenter.shown < 0 || items[presenter.shown] !== again) return;
    const count = presenter.slideCount;
    if (count === 0) setLive(null);
    else presenter.goLive(Math.min(liveIndex, count - 1));
  }

  function editItem() {
    const item = selectedItem();
    if (!item || item.missing) return false;
    if (item.kind === 'song') {
      if (!editSong) return false;
      const liveIndex = liveIndexOf(item);
      editSong(item.song_id, async () => {
        await loadEvents(event?.id, { id: item.id });
        putLiveAgain(item, liveIndex);
      });
      return true;
    }
    openItemDialog(item.kind, item, async (payload) => {
      const liveIndex = liveIndexOf(item);
      await api.updateEventItem(item.id, payload);
      presenter.dropTimer(item.id);
      await loadItems({ id: item.id });
      putLiveAgain(item, liveIndex);
    });
    return true;
  }

  const removeItem = guarded('Could not remove the item', async () => {
    const item = selectedItem();
    if (!item) return;
    const at = runList.selectedIndex;
    await api.removeEventItem(item.id);
    presenter.dropTimer(item.id);
    if (item.kind === 'audio' && item.media_id != null && audioPlayingId() === item.media_id) stopAudio();
    if (liveItemId(store.get().live) === item.id) setLive(null);
    await loadEvents(event?.id, { index: at });
  });

  const moveItem = guarded('Could not move the item', async (delta) => {
    const item = selectedItem();
    if (!item) return;
    await api.moveEventItem(item.id, delta);
    await loadItems({ id: item.id });
  });

  function moveSelected(delta) {
    if (!runList.el.contains(document.activeElement) || !selectedItem()) return false;
    moveItem(delta);
    return true;
  }

  const print = guarded('Could not open Print', async () => {
    if (!event || !items.length) return;
    const module = await importOptional('run-sheet-export');
    if (!module?.openRunSheetExport) throw new Error('Printing is not available in this build.');
    module.openRunSheetExport({ ...context, event, items });
  });

  // ---- Events and templates ------------------------------------------------------------

  function showList(templates, selectId) {
    showingTemplates = templates;
    tabs.select(templates ? 'templates' : 'events', { notify: false });
    return loadEvents(selectId);
  }

  const newEvent = guarded('Could not open New event', async () => {
    if (showingTemplates) {
      showingTemplates = false;
      tabs.select('events', { notify: false });
    }
    const templates = await api.listEvents(true);
    openEventDialog({ store, templates: Array.isArray(templates) ? templates : [], onSaved: (id) => showList(false, id) });
  });

  function useTemplate(template, closeEdit = null) {
    if (!template) return;
    openNameDialog({
      title: 'New event from this template',
      label: 'Event name',
      value: today(),
      confirmLabel: 'Create',
      onSubmit: async (name) => {
        const id = await api.copyEvent(template.id, name, false);
        closeEdit?.();
        await showList(false, id);
      },
    });
  }

  function copyWithName(source, { title, label, value, confirmLabel, asTemplate }, closeEdit) {
    openNameDialog({
      title,
      label,
      value,
      confirmLabel,
      onSubmit: async (name) => {
        const id = await api.copyEvent(source.id, name, asTemplate);
        closeEdit?.();
        await showList(asTemplate, id);
      },
    });
  }

  async function deleteEvent(target, closeEdit) {
    if (!(await confirmDeleteEvent(target))) return;
    try {
      await api.deleteEvent(target.id);
    } catch (error) {
      fail('Could not delete the event', error);
      return;
    }
    closeEdit?.();
    // Only what this event had live goes: an old event deleted during a service leaves the screens alone.
    const live = store.get().live;
    if (live?.kind === 'event' && live.eventId === target.id) setLive(null);
    if (event?.id === target.id) event = null;
    await loadEvents(null);
  }

  function editEvent() {
    if (!event) return;
    openEventDialog({
      store,
      event,
      onSaved: (id) => loadEvents(id),
      onDelete: (target, close) => deleteEvent(target, close),
      onDuplicate: (target, close) => copyWithName(target, {
        title: 'Duplicate event', label: 'Name of the copy', value: `${target.name} (copy)`, confirmLabel: 'Duplicate', asTemplate: false,
      }, close),
      onSaveTemplate: (target, close) => copyWithName(target, {
        title: 'Save as template', label: 'Template name', value: `${target.name} template`, confirmLabel: 'Save', asTemplate: true,
      }, close),
      onUseTemplate: (target, close) => useTemplate(target, close),
    });
  }

  // ---- Wiring ----------------------------------------------------------------------

  newBtn?.addEventListener('click', () => newEvent());
  useBtn?.addEventListener('click', () => useTemplate(event));
  editEventBtn?.addEventListener('click', () => editEvent());
  printBtn?.addEventListener('click', () => print());
  upBtn?.addEventListener('click', () => moveItem(-1));
  downBtn?.addEventListener('click', () => moveItem(1));
  removeBtn?.addEventListener('click', () => removeItem());
  editItemBtn?.addEventListener('click', () => editItem());

  let seenDisplay = store.get().display;
  store.subscribe((state, changed) => {
    if (changed.includes('live')) refreshLiveMarks();
    const before = seenDisplay;
    if (changed.includes('display')) seenDisplay = state.display;
    const bgChanged = changed.includes('display') && (before?.bgMode !== state.display?.bgMode
      || before?.bg !== state.display?.bg || before?.bgMedia !== state.display?.bgMedia);
    if (changed.includes('media')) presenter.refreshSlides();
    if (changed.includes('media') || bgChanged) redrawRows();
    if (changed.includes('themeList')) notifyBackground();
  });

  showEventsEmpty();
  refreshButtons();
  const ready = loadEvents(null);

  const focus = () => (items.length ? runList.focus() : eventList.focus());
  const runSheetFocused = () => runList.el.contains(document.activeElement);

  return {
    el: runList.el,
    focus,
    activate() {
      // A dialog opened meanwhile keeps the keyboard.
      loadEvents().then(() => { if (!document.querySelector('.modal-backdrop')) focus(); });
    },
    step: (delta) => presenter.step(delta),
    jump: (key) => presenter.jump(key),
    refreshSlides: () => presenter.refreshSlides(),
    toggleTimer: () => presenter.toggleTimer(),
    edit: () => editItem(),
    backgroundTarget,
    newEvent: () => newEvent(),
    moveSelected,
    ready,
    actions: {
      'slide.next': () => presenter.step(1),
      'slide.prev': () => presenter.step(-1),
      'slide.jump': (keyEvent) => presenter.jump(keyEvent?.key),
      'song.edit': () => editItem(),
      'timer.toggle': () => presenter.toggleTimer(),
      'item.up': () => moveSelected(-1),
      'item.down': () => moveSelected(1),
      'item.delete': () => {
        if (!runSheetFocused() || !selectedItem()) return false;
        removeItem();
        return true;
      },
    },
  };
}
