// Chooses the event that the Songs or Bible tab adds something to. The event
// last chosen is chosen again next time.
import * as api from './api.js';
import { el } from './components/form.js';
import { openFormDialog } from './components/form-dialog.js';
import { createListbox } from './components/listbox.js';
import { openEventDialog } from './event-edit-dialog.js';
import { itemCount } from './event-logic.js';
import { getPref, setPref } from './prefs.js';

const ROW_HEIGHT = 30;

/** A list of events: 30-pixel rows of the name and, dimmed, the item count. */
export function createEventList({ onSelect, onActivate }) {
  return createListbox({
    label: 'Events',
    rowHeight: ROW_HEIGHT,
    getLabel: (event) => event.name,
    renderRow: (row, event) => {
      const inner = el('span', 'event-row');
      inner.append(el('span', 'event-name', event.name), el('span', 'event-count', itemCount(event.items)));
      row.append(inner);
    },
    onSelect,
    onActivate,
  });
}

/** The stored last event id, or null. */
export function lastEventId() {
  const id = Number(getPref('lastEvent'));
  return Number.isSafeInteger(id) && id > 0 ? id : null;
}

/**
 * `extra` (optional) adds the caller's controls to the body and answers a
 * reader of their value; `onChoose` (event id, event name, that value) is awaited.
 */
export function openEventChooser({ store, title, extra = null, onChoose }) {
  let readExtra = () => null;
  let events = [];
  const note = el('p', 'form-hint', 'Add to which event?');
  const none = el('p', 'form-hint', 'There are no events yet. Create one to add this to.');
  none.hidden = true;
  const list = createEventList({ onActivate: () => form.run() });
  const box = el('div', 'picker-list short');
  box.append(list.el);

  async function choose(event) {
    await onChoose?.(event.id, event.name, readExtra());
    setPref('lastEvent', String(event.id));
  }

  function show(selectId) {
    list.setItems(events);
    none.hidden = events.length > 0;
    box.hidden = events.length === 0;
    note.hidden = events.length === 0;
    if (!events.length) return;
    const at = events.findIndex((e) => e.id === selectId);
    list.select(at >= 0 ? at : 0, { notify: false });
  }

  const form = openFormDialog({
    title,
    confirmLabel: 'Add',
    left: [{
      label: 'New event',
      onClick: () => openEventDialog({
        store,
        onSaved: async (id) => {
          try {
            events = await api.listEvents(false);
            show(id);
            const made = events.find((e) => e.id === id);
            if (made) {
              await choose(made);
              form.close();
            }
          } catch (failure) {
            form.fail(String(failure?.message ?? failure));
          }
        },
      }),
    }],
    build: (body) => {
      if (extra) readExtra = extra(body) ?? readExtra;
      body.append(note, box, none);
    },
    submit: async (f) => {
      const event = list.selectedItem;
      if (!event) return f.fail('Choose an event.');
      await choose(event);
      return true;
    },
  });

  api.listEvents(false).then((rows) => {
    events = Array.isArray(rows) ? rows : [];
    show(lastEventId());
    list.focus();
  }, (failure) => form.fail(String(failure?.message ?? failure)));
  return form;
}
