// Closing the control window while a screen is presenting (the window
// manager's close, Alt+F4, File ▸ Quit) asks first. The host sends
// "app:close-requested" only then; nothing closes unless the operator says so.
import { listen, quit } from '../desktop.js';
import { openModal } from '../components/modal.js';
import { confirmDialog, el } from '../components/form.js';

export const EVENT_CLOSE_REQUESTED = 'app:close-requested';

export function initCloseGuard() {
  let asking = false;
  return listen(EVENT_CLOSE_REQUESTED, async (event) => {
    if (event.sender || asking) return; // only the host asks, and once at a time
    asking = true;
    try {
      const confirmed = await confirmDialog({
        openModal,
        title: 'Quit while presenting?',
        build: (body) => body.append(el('p', null, 'The output windows are open. Quitting closes them and ends the presentation.')),
        confirmLabel: 'Quit',
      });
      if (confirmed) await quit();
    } finally {
      asking = false;
    }
  });
}
