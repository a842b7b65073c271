// The update check in the real program. A default build names its site under the
// reserved .invalid domain, so every check there ends as "offline".
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, stopAll } from './harness.js';
import { sleep, waitFor } from './support.js';

after(stopAll);

const rejection = (promise) => promise.then((v) => `resolved with ${JSON.stringify(v)}`, (e) => e.message);
const pref = (app, key) => app.script('return localStorage.getItem(arguments[0])', key);
const settingsMark = (app) => app.script(
  "const b = document.getElementById('btn-settings'); return { marked: b.classList.contains('has-update'), title: b.title };");

async function restartPage(app, prefs) {
  await app.script(`
    localStorage.clear();
    for (const [k, v] of Object.entries(arguments[0])) localStorage.setItem(k, v);
    window.__oldPage = true;
    location.reload();`, prefs);
  await waitFor('the reloaded page', () => app.script(
    "return !window.__oldPage && document.readyState === 'complete' && typeof window.vesperlumen === 'object'"), 30000);
}

test('the default build answers offline, and download links must lie on its site', async () => {
  const app = await launch();
  try {
    // The automatic check ran at start, failed, and so remembers no version and no time.
    await waitFor('the automatic check', async () => (await pref(app, 'updateInfo')) === '');
    assert.equal(await pref(app, 'lastUpdateCheck'), null);

    assert.equal(await rejection(app.call('check_for_updates')), 'Could not reach vesperlumen.invalid.');
    for (const url of ['https://elsewhere.example/vl.tar.gz', ' https://vesperlumen.invalid/vl.tar.gz', 'file:///etc/passwd']) {
      assert.equal(await rejection(app.call('open_download', { url })), 'That link is not on vesperlumen.invalid.', url);
    }
    assert.match(await rejection(app.call('open_download', {})), /^invalid args `url` for command `open_download`/);
  } finally {
    await app.stop();
  }
});

test('a remembered newer version marks the Settings button until a check fails', async () => {
  const app = await launch();
  try {
    // The start's own check must have answered first: its answer, arriving while the
    // page reloads, would otherwise clear the note written below.
    await waitFor('the automatic check', async () => (await pref(app, 'updateInfo')) === '');
    const note = {
      current: '0.1.0', newer: true, version: '1.2.3', released: '', notes: '', download: null, page: null,
    };
    await restartPage(app, { updateCheck: '0', updateInfo: JSON.stringify(note) });
    await waitFor('the update mark', async () => (await settingsMark(app)).marked, 30000);
    assert.equal((await settingsMark(app)).title, 'Settings. Version 1.2.3 is available.');
    await sleep(1000); // the window's frame follows the page a moment later
    await app.screenshot('settings-update-mark');

    // A note written by another version of the program is not shown.
    await restartPage(app, { updateCheck: '0', updateInfo: JSON.stringify({ ...note, current: '0.0.9' }) });
    await sleep(1000);
    assert.equal((await settingsMark(app)).marked, false);

    // With the automatic check on, the offline answer removes the note and the mark.
    await restartPage(app, { updateInfo: JSON.stringify(note) });
    await waitFor('the automatic check', async () => (await pref(app, 'updateInfo')) === '');
    assert.deepEqual(await settingsMark(app), { marked: false, title: 'Settings (Cmd/Ctrl+,)' });
  } finally {
    await app.stop();
  }
});
