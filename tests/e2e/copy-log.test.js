// "Copy log" clicked for real puts the log on the system clipboard: the write
// happens within the click, where the web engine allows it.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { launch, stopAll } from './harness.js';
import { waitFor } from './output-support.js';
import { pageToScreen, patience } from './support.js';

after(stopAll);

// What another program gets when it pastes.
function clipboardText(display) {
  return execFileSync('/usr/bin/python3', ['-c', `
import gi
gi.require_version('Gtk', '3.0')
from gi.repository import Gtk, Gdk
print(Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).wait_for_text() or '', end='')`],
  { env: { ...process.env, DISPLAY: display }, timeout: patience(10000) }).toString();
}

test('Copy log writes the log to the clipboard and says so', async () => {
  const app = await launch();
  try {
    // The Problems section as the settings dialog shows it, on top of the window.
    const centre = await app.driver.executeAsyncScript(`const done = arguments[0];
      import('app://localhost/js/error-log.js').then((m) => {
        const section = m.createDiagnosticsSection();
        section.id = 'e2e-problems';
        Object.assign(section.style, { position: 'fixed', left: '300px', top: '300px', zIndex: '9999', background: 'white' });
        document.body.append(section);
        const r = [...section.querySelectorAll('button')].find((b) => b.textContent === 'Copy log').getBoundingClientRect();
        done([r.left + r.width / 2, r.top + r.height / 2]);
      }, (e) => done(String(e)));`);
    const toScreen = await pageToScreen(app);
    const [x, y] = toScreen(...centre);
    app.x11('xdotool', ['mousemove', '--sync', String(x), String(y), 'click', '1']);
    const status = await waitFor('the status line', () => app.script(
      "return document.querySelector('#e2e-problems .diagnostics-status').textContent || null"), 10000);
    assert.equal(status, 'The log is copied. Paste it into your message.');
    // The window system takes the text from the program a moment after the page has it.
    await waitFor('the log on the clipboard',
      () => /Z INFO VesperLumen 0\.1\.0 started on linux /.test(clipboardText(app.display)), 10000, 200);
  } finally {
    await app.stop();
  }
});
