// Helpers of the Bible tab tests: its lists, the version picker and what the
// Bible tab's live preview draws, read from the control window.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { repoRoot } from './harness.js';
import { openTab, waitFor } from './support.js';

export const openBibleTab = (app) => openTab(app, 'bible');

const texts = (selector) => `return [...document.querySelectorAll(${JSON.stringify(selector)})].map((n) => n.textContent)`;

export const versesTitle = (app) => app.script("return document.getElementById('verses-title').textContent");

/** The selected verse's number and whether it carries the live mark. */
export const selectedVerse = (app) => app.script(`const row = document.querySelector('#verses-body .row[aria-selected="true"]');
  return row ? { num: Number(row.querySelector('.num').textContent), live: row.classList.contains('is-live') } : null`);

/** The verse numbers whose rows carry the live mark. */
export const liveVerses = (app) => app.script(texts('#verses-body .row.is-live .num')).then((l) => l.map(Number));

/** The texts of each column of the Bible tab's live preview. */
export const previewColumns = (app) => app.script(
  `return [...document.querySelectorAll('#bible-panes .live-monitor .layer-cols .layer-col')]
     .map((c) => [...c.querySelectorAll('.line')].map((l) => l.textContent).join('\\n'))`);

export const liveStatus = (app) => app.script("return document.querySelector('#bible-panes .live-status .live-text')?.textContent ?? null");

export async function waitChapter(app, title) {
  await waitFor(`the chapter ${title}`, async () => (await versesTitle(app)) === title
    && (await app.script("return document.querySelectorAll('#verses-body .row').length")) > 0);
}

/** A row of a windowed list (28 px rows), scrolled into view first: only rows in view exist. */
export async function listRow(app, body, index) {
  await app.script(`const list = document.querySelector('#' + arguments[0] + ' .listbox');
    list.scrollTop = Math.max(0, (arguments[1] - 3) * 28);`, body, index);
  return waitFor(`row ${index} of ${body}`, async () => {
    const rows = await app.driver.findElements({ css: `#${body} .row[data-index="${index}"]` });
    return rows[0] ?? null;
  });
}

/** Clicks the book (by its name in the primary version `primary`) and then the chapter. */
export async function openChapter(app, book, chapter, primary = 'kjv') {
  const books = await app.api('bibleBooks', primary);
  await (await listRow(app, 'books-body', books.findIndex((b) => b.name === book))).click();
  await waitChapter(app, `${book} 1`);
  await (await listRow(app, 'chapters-body', chapter - 1)).click();
  await waitChapter(app, `${book} ${chapter}`);
}

/**
 * The row of verse `num` of the chapter shown, scrolled into view: only the
 * verses near the view exist, so the list is scrolled towards it until it does.
 */
export async function verseRow(app, num) {
  const index = num - 1;
  await waitFor(`the row of verse ${num}`, () => app.script(`const [index] = arguments;
    const list = document.querySelector('#verses-body .listbox');
    const row = list.querySelector('.row[data-index="' + index + '"]');
    if (row) {
      row.scrollIntoView({ block: 'nearest' });
      return true;
    }
    const drawn = [...list.querySelectorAll('.row')].map((r) => Number(r.dataset.index));
    if (!drawn.length) return false;
    list.scrollTop += (index < drawn[0] ? -0.8 : 0.8) * list.clientHeight;
    return false;`, index), 10000, 50);
  return app.driver.findElement({ css: `#verses-body .row[data-index="${index}"]` });
}

export const clickVerse = async (app, num) => (await verseRow(app, num)).click();

/** The options the version picker offers, by their short label. */
export async function pickerOptions(app) {
  await app.script("document.querySelector('#versions-select .select-btn').click()");
  const labels = await waitFor('the picker open', async () => {
    const l = await app.script(texts('.select-popup .select-label'));
    return l.length ? l : null;
  });
  await app.script("document.querySelector('#versions-select .select-btn').click()");
  return labels;
}

/** Toggles one version of the picker by its short label, by mouse. */
export async function toggleVersion(app, abbr) {
  await app.script("document.querySelector('#versions-select .select-btn').click()");
  const at = await waitFor(`the option ${abbr}`, () => app.script(
    `const i = [...document.querySelectorAll('.select-popup .row')].findIndex((r) => r.querySelector('.select-label')?.textContent === arguments[0]);
     return i >= 0 ? String(i) : null;`, abbr));
  await app.driver.findElement({ css: `.select-popup .row[data-index="${at}"]` }).click();
  await app.script("document.querySelector('#versions-select .select-btn').click()");
}

export const pickerText = (app) => app.script("return document.querySelector('#versions-select .select-btn').textContent");

/** A Bible file of its own: a copy of the bundled WEB under another title and abbreviation. */
export function copyBundledBible(file, { title, abbr }) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.copyFileSync(path.join(repoRoot, 'build', 'data', 'web.sqlite'), file);
  execFileSync('python3', ['-c', `import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("UPDATE meta SET title = ?, abbreviation = ?, revision = 1", (sys.argv[2], sys.argv[3]))
db.commit()
db.close()`, file, title, abbr]);
  return file;
}

// John 3:16 and 3:17 in Malayalam; the fixture's other verses of John 3 repeat 3:16.
export const MALAYALAM_JOHN_3_16 = 'തന്റെ ഏകജാതനായ പുത്രനിൽ വിശ്വസിക്കുന്ന ഏവനും നശിച്ചുപോകാതെ നിത്യജീവൻ പ്രാപിക്കേണ്ടതിന്നു ദൈവം ലോകത്തെ ഇത്രമാത്രം സ്നേഹിച്ചു.';
const MALAYALAM_JOHN_3_17 = 'ദൈവം തന്റെ പുത്രനെ ലോകത്തിൽ അയച്ചതു ലോകത്തെ വിധിപ്പാനല്ല, ലോകം അവനാൽ രക്ഷിക്കപ്പെടുവാനത്രേ.';

/** A Malayalam version (id from the file name): the bundled WEB retitled, with John 3 in Malayalam. */
export function malayalamBible(file) {
  copyBundledBible(file, { title: 'Sathyavedapusthakam', abbr: 'MAL' });
  execFileSync('python3', ['-c', `import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("UPDATE meta SET language = 'Malayalam'")
db.execute("UPDATE verses SET versetexts = ? WHERE book = 'JHN' AND chapter = 3", (sys.argv[2],))
db.execute("UPDATE verses SET versetexts = ? WHERE verseid = 'JHN.3.17'", (sys.argv[3],))
db.commit()
db.close()`, file, MALAYALAM_JOHN_3_16, MALAYALAM_JOHN_3_17]);
  return file;
}
