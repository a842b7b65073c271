// A modal form with Cancel and one primary button: the primary button (or
// Enter in a field) runs `submit`, which may show a message and keep the
// dialog open; a failure it throws is shown in the dialog's error line, and
// the dialog closes only when it succeeds. One submit runs at a time.
import { errorLine } from './form.js';
import { openModal } from './modal.js';

export const errorText = (error) => (error instanceof Error ? error.message : String(error ?? 'Unknown error'));

export function openFormDialog({
  title, build, confirmLabel, submit, left = [], wide = false, enter = true, onClose,
}) {
  const error = errorLine();
  let busy = false;
  let close = () => {};
  const form = {
    /** Shows a message and puts the focus where it must be fixed; submit then answers false. */
    fail(text, focusNode = null) {
      error.textContent = text;
      focusNode?.focus();
      return false;
    },
    clearError() { error.textContent = ''; },
    close: () => close(),
    run,
  };

  async function run() {
    if (busy) return;
    busy = true;
    form.clearError();
    try {
      if ((await submit(form)) !== false) close();
    } catch (failure) {
      error.textContent = errorText(failure);
    } finally {
      busy = false;
    }
  }

  close = openModal({
    title,
    wide,
    build: (body) => {
      build(body, form);
      body.append(error);
    },
    actions: [
      ...left.map((action) => ({ ...action, left: true, onClick: () => action.onClick(close) })),
      { label: 'Cancel' },
      { label: confirmLabel, primary: true, onClick: () => run() },
    ],
    onEnter: enter ? () => run() : undefined,
    onClose,
  });
  return form;
}
