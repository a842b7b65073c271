// Closing the control window (the window manager's close, Alt+F4, File ▸ Quit)
// goes through the page: the keys typed before it are let in, the field being
// typed in commits, edits still waiting for their delayed save are saved first,
// and while a screen is presenting the operator is asked. The host sends
// "app:close-requested" with { presenting, keys } and, with nothing presenting,
// quits by itself after a short while if the page does not.
import { listen, quit } from '../desktop.js';
import { openModal } from '../components/modal.js';
import { confirmDialog, el } from '../components/form.js';

export const EVENT_CLOSE_REQUESTED = 'app:close-requested';
// Together below the host's own wait, so the page's quit comes first. The keys
// get long: on a busy machine they can take seconds to reach the page, and the
// wait ends as soon as the last one has.
export const KEYS_WAIT_MS = 5000;
export const FLUSH_WAIT_MS = 1500;

// Key presses this page has seen. The host counts those it handed to the page:
// a close can overtake keys still queued for a busy page, so the page waits
// until it has seen as many (a bounded time) before anything is committed.
let keysSeen = 0;
const keyWaiters = new Set();

function countKey(event) {
  if (!event.isTrusted) return;
  keysSeen += 1;
  for (const check of [...keyWaiters]) check();
}

function keysArrived(keys) {
  return new Promise((resolve) => {
    let timer = null;
    const finish = () => {
      keyWaiters.delete(check);
      clearTimeout(timer);
      // A later task: what the last key types lands after its keydown.
      setTimeout(resolve, 0);
    };
    function check() {
      if (keysSeen >= keys) finish();
    }
    timer = setTimeout(finish, KEYS_WAIT_MS);
    keyWaiters.add(check);
    check();
  });
}

const flushers = new Set();

/** `flush` () saves what is pending; the close waits for its promise, a bounded time. */
export function onCloseFlush(flush) {
  flushers.add(flush);
  return () => flushers.delete(flush);
}

/**
 * The field that has the keyboard inside `within` commits what was typed into
 * it, as leaving it would (its change event), before anything is saved.
 */
export function commitFocusedField(within = document) {
  const active = document.activeElement;
  if (active && active !== document.body && within.contains(active) && typeof active.blur === 'function') active.blur();
}

function flushAll() {
  commitFocusedField();
  const saves = Promise.all([...flushers].map((flush) => Promise.resolve().then(flush).catch(() => {})));
  return Promise.race([saves, new Promise((resolve) => { setTimeout(resolve, FLUSH_WAIT_MS); })]);
}

export function initCloseGuard() {
  let asking = false;
  window.addEventListener('keydown', countKey, true);
  return listen(EVENT_CLOSE_REQUESTED, async (event) => {
    if (event.sender || asking) return; // only the host asks, and once at a time
    asking = true;
    try {
      await keysArrived(Number(event.payload?.keys) || 0);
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
