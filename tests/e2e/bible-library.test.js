// The Bibles dialog against a catalogue on the local HTTPS test server: a
// version downloaded with its progress shown, found in the version picker and
// removed again; failures shown in the dialog; names from the catalogue shown
// as text, never as markup.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { launch, repoRoot, stopAll, testBinary } from './harness.js';
import { startHttpsServer } from '../support/https-server.js';
import { clickButton, dialogTitle, settledScreenshot, uiErrors, waitFor } from './support.js';
import { copyBundledBible, openBibleTab, pickerOptions, pickerText, waitChapter } from './bible-support.js';

const MARKUP_TITLE = '<b>Basic</b> English <img src=x onerror="document.title=1">';

let server;
let fixtureDir;
let fixture;

before(async () => {
  fixtureDir = fs.mkdtempSync(path.join(os.tmpdir(), 'vl-bible-fixture-'));
  fixture = copyBundledBible(path.join(fixtureDir, 'bbe.sqlite'), { title: MARKUP_TITLE, abbr: 'BBE' });
  server = await startHttpsServer();
});

after(async () => {
  await stopAll();
  await server?.close();
  if (fixtureDir) fs.rmSync(fixtureDir, { recursive: true, force: true });
});

function catalogue(entries) {
  const files = server.origin('www.localhost');
  const routes = {
    '/v1/bibles': {
      body: JSON.stringify(entries.map(({ id, title, revision = 1 }) => ({
        title, abbreviation: id.toUpperCase(), language: 'English', revision, downloadable: true,
        download_url: `${files}/${id}.sqlite`,
      }))),
      headers: { 'content-type': 'application/json' },
    },
  };
  return routes;
}

const launchWithCatalogue = (options = {}) => launch({
  endpoints: {
    bibleApiPrefix: `${server.origin('localhost')}/`,
    bibleDownloadPrefix: `${server.origin('www.localhost')}/`,
    caFile: server.caFile,
  },
  ...options,
});

// The test program in a folder of its own whose data folder holds no Bible.
function programWithoutBibles() {
  const dir = path.join(fixtureDir, 'no-bibles');
  fs.mkdirSync(path.join(dir, 'data'), { recursive: true });
  const data = path.join(repoRoot, 'build', 'data');
  for (const name of fs.readdirSync(data)) {
    const bible = name.endsWith('.sqlite') && name !== 'crossrefs.sqlite';
    if (!bible) fs.cpSync(path.join(data, name), path.join(dir, 'data', name), { recursive: true });
  }
  const program = path.join(dir, path.basename(testBinary));
  fs.copyFileSync(testBinary, program);
  fs.chmodSync(program, 0o755);
  return program;
}

const dialogRows = (app) => app.script(
  `return [...document.querySelectorAll('.modal .bible-row')].map((r) =>
     [...r.children].map((c) => c.textContent))`);
const dialogStatus = (app) => app.script("return document.querySelector('.modal .bible-library-status')?.textContent ?? null");
const shownButtons = (app) => app.script(
  "return [...document.querySelectorAll('.modal .bible-library-tools .btn')].filter((b) => !b.hidden).map((b) => b.textContent)");

async function openDialog(app) {
  await app.script("document.getElementById('btn-settings').click()");
  await waitFor('the settings dialog', async () => (await dialogTitle(app)) === 'Settings');
  await app.script(`[...document.querySelectorAll('.modal [role="tab"]')].find((n) => n.textContent === 'Bibles').click();
    const b = [...document.querySelectorAll('.modal button')].find((n) => n.textContent === 'Manage Bibles');
    if (!b) throw new Error('no Manage Bibles'); b.click();`);
  await waitFor('the Bibles dialog', async () => (await dialogTitle(app)) === 'Bibles');
}

// Clicked again when the list was drawn anew between finding the row and the click.
async function selectRow(app, abbr) {
  await waitFor(`the row ${abbr}`, async () => {
    const at = await app.script(
      `const i = [...document.querySelectorAll('.modal .bible-row')].findIndex((r) => r.firstChild.textContent === arguments[0]);
       return i >= 0 ? String(i) : null;`, abbr);
    if (at === null) return false;
    await app.driver.findElement({ css: `.modal .bible-row[data-index="${at}"]` }).click();
    return true;
  });
}

test('a version is downloaded with its progress, shows in the picker, and is removed again', async () => {
  server.setRoutes({
    ...catalogue([{ id: 'bbe', title: MARKUP_TITLE }, { id: 'gone', title: 'Missing Bible' }]),
    // Slow enough for the progress to show.
    '/bbe.sqlite': { file: fixture, chunkBytes: 65536, chunkDelayMs: 15 },
  });
  const app = await launchWithCatalogue();
  try {
    await openBibleTab(app);
    await waitChapter(app, 'Genesis 1');
    await openDialog(app);
    await waitFor('the catalogue', async () => (await dialogRows(app)).length === 4);
    assert.deepEqual(await dialogRows(app), [
      ['KJV', 'King James Version (English)', 'Built in'],
      ['WEB', 'World English Bible with Deuterocanon (English)', 'Built in'],
      ['BBE', `${MARKUP_TITLE} (English)`, 'Not downloaded'],
      ['GONE', 'Missing Bible (English)', 'Not downloaded'],
    ]);
    assert.equal(await app.script("return document.querySelectorAll('.modal b, .modal img').length"), 0);
    assert.equal(await dialogStatus(app), '');

    // A file the server does not have: the error stays in the dialog.
    await selectRow(app, 'GONE');
    assert.deepEqual(await shownButtons(app), ['Download']);
    await clickButton(app, 'Download', '.modal .bible-library-tools');
    const failure = await waitFor('the failure in the status line', async () => {
      const text = await dialogStatus(app);
      return text && !text.startsWith('Downloading') ? text : null;
    }, 30000);
    assert.match(failure, /404|not|could/i);

    await selectRow(app, 'BBE');
    // Every state the row shows, noted by the page itself as it is drawn.
    await app.script(`window.__bbeStates = new Set();
      const modal = [...document.querySelectorAll('.modal')].pop();
      const note = () => {
        const row = [...modal.querySelectorAll('.bible-row')].find((r) => r.firstChild.textContent === 'BBE');
        if (row) window.__bbeStates.add(row.children[2]?.textContent);
      };
      new MutationObserver(note).observe(modal, { subtree: true, childList: true, characterData: true });`);
    await clickButton(app, 'Download', '.modal .bible-library-tools');
    await waitFor('the download done', async () => (await dialogRows(app)).find((r) => r[0] === 'BBE')?.[2] === 'Downloaded', 60000);
    const seen = await app.script('return [...window.__bbeStates]');
    const percents = seen.filter((s) => /^Downloading \d+%$/.test(s));
    assert.ok(percents.length >= 2, seen.join(' | '));
    assert.ok(percents.every((s) => Number(/(\d+)%/.exec(s)[1]) <= 100));
    assert.deepEqual(await shownButtons(app), ['Remove']);
    console.log('# screenshot of the Bibles dialog:', await settledScreenshot(app, 'bible-library'));

    await clickButton(app, 'Close');
    await waitFor('the Bibles dialog closed', async () => (await dialogTitle(app)) === 'Settings');
    await clickButton(app, 'Close');
    assert.deepEqual(await pickerOptions(app), ['BBE', 'KJV', 'WEB']); // the back end's order, by name

    await openDialog(app);
    await selectRow(app, 'BBE');
    await clickButton(app, 'Remove', '.modal .bible-library-tools');
    await waitFor('the confirmation', async () => (await dialogTitle(app)) === 'Remove Bible');
    assert.equal(await app.script("return document.activeElement?.textContent"), 'Cancel');
    assert.equal(await app.script("return [...document.querySelectorAll('.modal')].pop().querySelector('.modal-body').textContent"),
      `Remove ${MARKUP_TITLE}? Events that use it will need another version. You can download it again later.`);
    await clickButton(app, 'Remove');
    await waitFor('the row back to the catalogue', async () => {
      const row = (await dialogRows(app)).find((r) => r[0] === 'BBE');
      return row?.[2] === 'Not downloaded';
    });
    assert.equal(await dialogStatus(app), '');
    assert.deepEqual(await shownButtons(app), ['Download']);
    await clickButton(app, 'Close');
    await waitFor('the Bibles dialog closed', async () => (await dialogTitle(app)) === 'Settings');
    await clickButton(app, 'Close');
    assert.deepEqual(await pickerOptions(app), ['KJV', 'WEB']);
    assert.deepEqual(await uiErrors(app), []);
  } finally {
    await app.stop();
  }
});

test('a catalogue that cannot be reached leaves the installed versions listed', async () => {
  server.setRoutes({ '/v1/bibles': { drop: true } });
  const app = await launchWithCatalogue();
  try {
    await openBibleTab(app);
    await openDialog(app);
    await waitFor('the offline note', async () => (await dialogStatus(app))
      === 'Could not reach the online list. Downloaded Bibles still work.', 30000);
    assert.deepEqual((await dialogRows(app)).map((r) => r[0]), ['KJV', 'WEB']);
    assert.deepEqual(await shownButtons(app), []); // built-in versions: nothing to download or remove
  } finally {
    await app.stop();
  }
});

test('without any Bible the tab shows the notice; the first one downloaded opens at its first book', async () => {
  server.setRoutes({
    ...catalogue([{ id: 'bbe', title: 'Basic English' }]),
    '/bbe.sqlite': { file: fixture },
  });
  const app = await launchWithCatalogue({ program: programWithoutBibles() });
  try {
    assert.deepEqual(await app.api('bibleVersions'), []);
    await openBibleTab(app);
    const notice = () => app.script(`const n = document.querySelector('#bible-panes > .no-bible-notice');
      return n && !n.hidden ? n.textContent : null`);
    assert.equal(await notice(), 'No Bible installedDownload a Bible to read and show verses. It works offline afterwards.Download a Bible');
    assert.equal(await app.script("return document.getElementById('bible-panes').classList.contains('no-bible')"), true);
    assert.equal(await pickerText(app), '');
    // Neither a reference nor words can be found.
    await app.script(`const box = document.getElementById('search');
      box.value = 'jn 3:16'; box.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));`);
    await waitFor('the box marked', () => app.script("return document.getElementById('search').classList.contains('invalid')"));
    console.log('# screenshot of the no-Bible notice:', await settledScreenshot(app, 'bible-none'));

    await clickButton(app, 'Download a Bible', '#bible-panes > .no-bible-notice');
    await waitFor('the Bibles dialog', async () => (await dialogTitle(app)) === 'Bibles');
    await selectRow(app, 'BBE');
    await clickButton(app, 'Download', '.modal .bible-library-tools');
    await waitFor('the download done', async () => (await dialogRows(app))[0]?.[2] === 'Downloaded', 60000);
    await clickButton(app, 'Close');

    await waitChapter(app, 'Genesis 1');
    assert.equal(await notice(), null);
    assert.equal(await app.script("return document.getElementById('bible-panes').classList.contains('no-bible')"), false);
    assert.equal(await pickerText(app), 'BBE');
    assert.deepEqual(await uiErrors(app), []);
  } finally {
    await app.stop();
  }
});
