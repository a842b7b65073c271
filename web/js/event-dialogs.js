// The modal dialogs of the Events tab. The event and item dialogs live in
// their own files; this module is where the shell and the views find them.
import { confirmDialog, el, field, input } from './components/form.js';
import { openFormDialog } from './components/form-dialog.js';
import { openModal } from './components/modal.js';

export { today } from './event-logic.js';
export { openEventDialog } from './event-edit-dialog.js';
export { openEventChooser } from './event-chooser.js';
export {
  openBibleDialog, openClockDialog, openSongPicker, openTextDialog, openTimerDialog,
} from './item-dialogs.js';

/** Asks for one name; `onSubmit` gets it as typed. */
export function openNameDialog({ title, label = 'Name', value = '', confirmLabel, onSubmit }) {
  const name = input('name-dialog-field', value);
  const form = openFormDialog({
    title,
    confirmLabel,
    build: (body) => body.append(field(label, 'name-dialog-field', name)),
    submit: async (f) => {
      if (name.value.trim() === '') return f.fail('Type a name.', name);
      await onSubmit?.(name.value);
      return true;
    },
  });
  name.focus();
  name.select();
  return form;
}

/** Resolves true when the operator confirms; Cancel has the focus first, so Enter never deletes. */
export function confirmDeleteEvent(event) {
  const kind = event?.template ? 'template' : 'event';
  return confirmDialog({
    openModal,
    title: `Delete ${kind}`,
    confirmLabel: 'Delete',
    build: (body) => {
      const text = el('p', 'confirm-text');
      text.append('Delete ', el('b', null, event?.name ?? ''), ' and its run sheet? The songs and Bible text are not affected.');
      body.append(text);
    },
  });
}
