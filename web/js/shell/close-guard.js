// Closing the control window (the window manager's close, Alt+F4, File ▸ Quit)
// goes through the page: edits still waiting for their delayed save are saved
// first, and while a screen is presenting the operator is asked. The host sends
// "app:close-requested" with { presenting } and, with nothing presenting, quits
// by itself after a short while if the page does not.
import { listen, quit } from '../desktop.js';
import { openModal } from '../components/modal.js';
import { confirmDialog, el } from '../components/form.js';

export const EVENT_CLOSE_REQUESTED = 'app:close-requested';
// Below the host's own wait, so the page's quit comes first.
export const FLUSH_WAIT_MS = 1500;

const flushers = new Set();

/** `flush` () saves what is pending; the close waits for its promise, a bounded time. */
export function onCloseFlush(flush) {
  flushers.add(flush);
  return () => flushers.delete(flush);
}

function flushAll() {
  const saves = Promise.all([...flushers].map((flush) => Promise.resolve().then(flush).catch(() => {})));
  return Promise.race([saves, new Promise((resolve) => { setTimeout(resolve, FLUSH_WAIT_MS); })]);
}

export function initCloseGuard() {
  let asking = false;
  return listen(EVENT_CLOSE_REQUESTED, async (event) => {
    if (event.sender || asking) return; // only the host asks, and once at a time
    asking = true;
    try {
      if (event.payload?.presenting === false) {
        await flushAll();
        await quit();
        return;
      }
      const confirmed = await confirmDialog({
        openModal,
        title: 'Quit while presenting?',
        build: (body) => body.append(el('p', null, 'The output windows are open. Quitting closes them and ends the presentation.')),
        confirmLabel: 'Quit',
      });
      if (confirmed) {
        await flushAll();
        await quit();
      }
    } finally {
      asking = false;
    }
  });
}
