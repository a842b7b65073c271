// The Bible tab with the bundled versions, as an operator uses it: a chapter
// opened from the lists, a verse put live and stepped with the arrow keys, two
// versions side by side on the stream window, references and words typed into
// the search box, and the related verses of a verse.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { Key } from 'selenium-webdriver';
import { launch, stopAll } from './harness.js';
import { choose as chooseOnCard, openScreensTab } from './screens-support.js';
import { keys, scriptIn, settledScreenshot, switchToLabel, uiErrors, waitFor } from './support.js';
import {
  clickVerse, liveStatus, liveVerses, openBibleTab, openChapter, pickerText, previewColumns, selectedVerse,
  toggleVersion, versesTitle, waitChapter,
} from './bible-support.js';

after(stopAll);

const JOHN_3_16 = /^For God so loved the world/;
const JOHN_3_17_KJV = /^For God sent not his Son into the world to condemn the world/;

async function typeInSearch(app, text) {
  await app.script(`const box = document.getElementById('search');
    box.focus(); box.value = ''; box.dispatchEvent(new Event('input'));`);
  await keys(app, text, Key.ENTER);
}

const popupHead = (app) => app.script(
  "const p = document.querySelector('.bible-search-popup'); return p && !p.hidden ? p.querySelector('.bible-search-head').textContent : null");

test('John 3:16 live in two versions, stepped with the arrow keys, side by side on the stream window', async () => {
  const app = await launch();
  try {
    const main = await app.driver.getWindowHandle();
    await openScreensTab(app);
    await chooseOnCard(app, 1, 'Use this window', 'Yes');

    await openBibleTab(app);
    await waitChapter(app, 'Genesis 1'); // the first book opens by itself
    assert.equal(await pickerText(app), 'KJV');
    await toggleVersion(app, 'WEB');
    assert.equal(await pickerText(app), 'KJV + WEB');
    await waitFor('two columns per verse', () => app.script(
      "return document.querySelectorAll('#verses-body .row[data-index=\"0\"] .col').length === 2"));

    await openChapter(app, 'John', 3);
    // Auto-live off: a click only picks, Enter puts the verse live.
    await app.script("document.getElementById('btn-autolive').click()");
    await clickVerse(app, 16);
    await waitFor('verse 16 picked', async () => (await selectedVerse(app))?.num === 16);
    assert.deepEqual(await liveVerses(app), []);
    await keys(app, Key.ENTER);
    await waitFor('John 3:16 live', async () => (await liveStatus(app)) === 'Live · John 3:16');
    assert.deepEqual(await liveVerses(app), [16]);
    const columns = await previewColumns(app);
    assert.equal(columns.length, 2);
    assert.match(columns[0], JOHN_3_16);
    assert.match(columns[1], JOHN_3_16);
    assert.notEqual(columns[0], columns[1]);

    await keys(app, Key.ARROW_RIGHT);
    await waitFor('John 3:17 live', async () => (await liveStatus(app)) === 'Live · John 3:17');
    assert.match((await previewColumns(app))[0], JOHN_3_17_KJV);
    assert.deepEqual(await selectedVerse(app), { num: 17, live: true });
    await keys(app, Key.ARROW_LEFT, Key.ARROW_LEFT);
    await waitFor('John 3:15 live', async () => (await liveStatus(app)) === 'Live · John 3:15');

    // With Auto-live on, a click puts the verse live at once.
    await app.script("document.getElementById('btn-autolive').click()");
    await clickVerse(app, 16);
    await waitFor('John 3:16 live again', async () => (await liveStatus(app)) === 'Live · John 3:16');

    console.log('# screenshot of the Bible tab:', await settledScreenshot(app, 'bible-tab'));
    await app.script("document.getElementById('btn-output').click()");
    const stream = await switchToLabel(app, 'out-stream');
    const streamColumns = () => scriptIn(app, stream, main,
      `return [...document.querySelectorAll('.layer-cols .layer-col')]
         .map((c) => [...c.querySelectorAll('.line')].map((l) => l.textContent).join(' '))`);
    const both = await waitFor('two columns on the stream window', async () => {
      const cols = await streamColumns();
      return cols.length === 2 ? cols : null;
    });
    assert.match(both[0], JOHN_3_16);
    assert.match(both[1], JOHN_3_16);
    console.log('# screenshot of the stream window:', await settledScreenshot(app, 'bible-stream'));
    await app.driver.switchTo().window(main);

    // Past the end of the chapter into the next one.
    await clickVerse(app, 36);
    await keys(app, Key.ARROW_RIGHT);
    await waitFor('John 4:1 live', async () => (await liveStatus(app)) === 'Live · John 4:1');
    assert.equal(await versesTitle(app), 'John 4');
    await waitFor('John 4:1 on the stream window', async () => /Pharisees/.test((await streamColumns())[0] ?? ''));
    assert.deepEqual(await uiErrors(app), []);
  } finally {
    await app.stop();
  }
});

test('the search box goes to a typed reference, else searches the words; a hit opens its verse', async () => {
  const app = await launch();
  try {
    await openBibleTab(app);
    await waitChapter(app, 'Genesis 1');

    await typeInSearch(app, 'jn 3:16');
    await waitChapter(app, 'John 3');
    assert.deepEqual(await selectedVerse(app), { num: 16, live: false });
    assert.equal(await app.script("return document.activeElement?.closest('#verses-body') != null"), true);

    await typeInSearch(app, 'love');
    await waitFor('the search hits', async () => (await popupHead(app)) === 'First 100 verses with “love”');
    assert.equal(await app.script("return document.querySelectorAll('.bible-search-popup .row').length"), 100);
    console.log('# screenshot of the word search:', await settledScreenshot(app, 'bible-search'));
    await keys(app, Key.ARROW_DOWN, Key.ARROW_DOWN, Key.ENTER); // the second hit
    const hit = await app.script("return document.querySelectorAll('.bible-search-popup .hit-label')[1].textContent");
    await waitFor('the popup closed', async () => (await popupHead(app)) === null);
    const [, book, chapter, verse] = /^(.+) (\d+):(\d+)$/.exec(hit);
    await waitChapter(app, `${book} ${chapter}`);
    assert.equal((await selectedVerse(app)).num, Number(verse));

    // Nothing found: the head line says so and the box is marked.
    await typeInSearch(app, 'qqzx');
    await waitFor('no hit', async () => (await popupHead(app)) === 'No verse has all of “qqzx”.');
    assert.equal(await app.script("return document.getElementById('search').classList.contains('invalid')"), true);
    await keys(app, Key.ESCAPE);
    await waitFor('the popup closed by Escape', async () => (await popupHead(app)) === null);
    assert.equal(await app.script("return document.activeElement?.id"), 'search');

    // A search still running when the text changes never opens the popup afterwards.
    await app.script(`const box = document.getElementById('search');
      box.value = 'faith'; box.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
      box.value = 'fait'; box.dispatchEvent(new Event('input'));`);
    await new Promise((r) => setTimeout(r, 1500));
    assert.equal(await popupHead(app), null);
  } finally {
    await app.stop();
  }
});

test('the related verses of Genesis 1:1 open their chapter at the verse', async () => {
  const app = await launch();
  try {
    await openBibleTab(app);
    await waitChapter(app, 'Genesis 1');
    const toggle = await waitFor('the related-verses toggle', () => app.script(
      "const t = document.getElementById('xrefs-toggle'); return t.hidden ? null : t.textContent"));
    const count = Number(/^Related verses \((\d+)\)$/.exec(toggle)[1]);
    assert.ok(count > 0);
    assert.equal(await app.script("return document.getElementById('xrefs-body').hidden"), true);
    await app.script("document.getElementById('xrefs-toggle').click()");
    const labels = await app.script("return [...document.querySelectorAll('#xrefs-body .xref-label')].map((n) => n.textContent)");
    assert.equal(labels.length, count);
    assert.ok(labels.some((l) => /^John 1:1 {2}\d+$/.test(l)), labels.join(' | '));

    const at = labels.findIndex((l) => l.startsWith('John 1:1 '));
    const row = await app.driver.findElement({ css: `#xrefs-body .row[data-index="${at}"]` });
    await app.script('arguments[0].scrollIntoView({ block: "nearest" })', row);
    console.log('# screenshot of the related verses:', await settledScreenshot(app, 'bible-related'));
    await app.driver.actions().doubleClick(row).perform();
    await waitChapter(app, 'John 1');
    assert.deepEqual(await selectedVerse(app), { num: 1, live: false });
    await waitFor('the related verses of John 1:1', () => app.script(
      "return [...document.querySelectorAll('#xrefs-body .xref-label')].some((n) => n.textContent.startsWith('Genesis 1:1 '))"));
  } finally {
    await app.stop();
  }
});
