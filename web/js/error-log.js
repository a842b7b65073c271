// Page-side error reporting: every uncaught error and unhandled rejection of a
// page goes to the program's log as a "UI-ERROR" line. Also the "Problems"
// section of the Settings dialog (copy the log, open its folder).
import { logFrontendError, readLog, openLogFolder } from './api.js';
import { el, button } from './components/form.js';

const MAX_MESSAGE = 4000;
// The engine's notice that some size changes reach their observers on the next
// frame instead of this one: nothing failed, and nobody can act on it.
const RESIZE_DEFERRED = 'ResizeObserver loop completed with undelivered notifications.';

function report(message, source) {
  try {
    const text = String(message ?? '').slice(0, MAX_MESSAGE);
    // Reporting must never raise a further error, synchronously or not.
    Promise.resolve(logFrontendError(text, source)).catch(() => {});
  } catch {
    // the bridge itself is missing or broken: nothing left to tell
  }
}

// For failures that no one asked to see (a start-up load without a handler):
// they go to the log like an uncaught error would.
export function reportError(error, source = null) {
  report(describeReason(error), source);
}

// WebKit's stacks hold only the frames, not the message: keep both.
function describeReason(reason) {
  if (!reason || typeof reason !== 'object' || !reason.stack) return reason;
  const head = String(reason);
  return reason.stack.startsWith(head) ? reason.stack : `${head}\n${reason.stack}`;
}

let installed = false;
export function initErrorLog() {
  if (installed) return;
  installed = true;
  window.addEventListener('error', (event) => {
    // Failed loads of images or scripts arrive here too; they carry no message.
    if (!(event instanceof ErrorEvent) || event.message === RESIZE_DEFERRED) return;
    report(event.message, `${event.filename || ''}:${event.lineno || 0}`);
  });
  window.addEventListener('unhandledrejection', (event) => {
    report(describeReason(event.reason), 'unhandled promise');
  });
}

function errorText(error) {
  return error instanceof Error ? error.message : String(error);
}

export function createDiagnosticsSection() {
  const section = el('section', 'settings-section');
  section.append(
    el('h3', 'settings-section-title', 'Problems'),
    el('p', 'hint', 'If something goes wrong, the app keeps a log. Copy it and send it to whoever helps you.'),
  );
  const status = el('p', 'hint diagnostics-status');
  status.setAttribute('role', 'status');

  async function run(action, success) {
    status.textContent = '';
    try {
      await action();
      status.textContent = success;
    } catch (error) {
      status.textContent = errorText(error);
    }
  }

  const row = el('div', 'button-row');
  row.append(
    // The clipboard is written within the click, while it may be; the text
    // follows when the log has been read.
    button('Copy log', 'btn', () => run(() => navigator.clipboard.write([new ClipboardItem({
      'text/plain': readLog().then((text) => new Blob([String(text ?? '')], { type: 'text/plain' })),
    })]), 'The log is copied. Paste it into your message.')),
    button('Open log folder', 'btn', () => run(() => openLogFolder(), '')),
  );
  section.append(row, status);
  return section;
}
