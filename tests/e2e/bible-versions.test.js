// Three versions of the Bible tab at once, a Malayalam one beside KJV and WEB,
// as an operator meets them at the default layout: the first verse put live on
// a freshly opened stream window fits its box once the Malayalam font is in,
// the verse rows keep lines long enough to read, and opening the related
// verses keeps the verse being read in view.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { launch, stopAll } from './harness.js';
import { MEASURE, linesInside } from './output-support.js';
import { openStreamWindow } from './screens-support.js';
import { controlWindowToFront, scriptIn, settledScreenshot, uiErrors, waitFor } from './support.js';
import {
  MALAYALAM_JOHN_3_16, clickVerse, liveStatus, malayalamBible, openBibleTab, openChapter, pickerText, selectedVerse,
  toggleVersion, verseRow, waitChapter,
} from './bible-support.js';

let app;
let main;

before(async () => {
  app = await launch({ prepare: (appDir) => { malayalamBible(path.join(appDir, 'bibles', 'mal.sqlite')); } });
  main = await app.driver.getWindowHandle();
  await openBibleTab(app);
  await waitChapter(app, 'ഉല്പത്തി 1'); // the Malayalam version is the default one
  await toggleVersion(app, 'KJV');
  await toggleVersion(app, 'WEB');
  assert.equal(await pickerText(app), 'MAL + KJV + WEB');
  await openChapter(app, 'യോഹന്നാൻ', 3, 'mal');
  await verseRow(app, 16);
  await waitFor('three columns per verse', () => app.script(
    "return document.querySelectorAll('#verses-body .row[data-index=\"15\"] .col').length === 3"));
});

after(async () => {
  await app?.stop();
  await stopAll();
});

test('the first verse live on a freshly opened stream window fits its box once the Malayalam font has loaded', async () => {
  const stream = await openStreamWindow(app);
  await openBibleTab(app);

  await clickVerse(app, 16); // Auto-live is on: the click puts it live
  await waitFor('John 3:16 live', async () => (await liveStatus(app)) === 'Live · യോഹന്നാൻ 3:16');
  // Where the stream window's text lies, with the group's own measures and the fonts' states.
  const measure = () => scriptIn(app, stream, main, `const base = (() => { ${MEASURE} })();
    const group = document.querySelector('.layer-group');
    return { ...base, text: group?.textContent ?? '', scroll: group?.scrollHeight ?? 0, client: group?.clientHeight ?? 0,
      fonts: document.fonts.status,
      malayalam: [...document.fonts].some((f) => f.family.includes('Malayalam') && f.status === 'loaded') };`);
  await waitFor('the verse drawn with its font on the stream window', async () => {
    const m = await measure();
    return m.text.includes(MALAYALAM_JOHN_3_16) && m.malayalam && m.fonts === 'loaded';
  });
  let last = null;
  try {
    await waitFor('the verse to fit its box', async () => {
      last = await measure();
      return last.scroll <= last.client && linesInside(last);
    });
  } catch (error) {
    const lowest = Math.max(...last.lines.map((l) => l.bottom));
    throw new Error(`${error.message}: the group measures ${last.scroll} against ${last.client}, its lowest line ends at ${lowest}`);
  }
  const refs = last.lines.filter((l) => /3:16$/.test(l.text)).map((l) => l.text);
  assert.deepEqual(refs, ['യോഹന്നാൻ 3:16', 'John 3:16'], 'both reference lines are inside');
  console.log('# the stream window:', await settledScreenshot(app, 'bible-three-versions-stream'));
  await controlWindowToFront(app);
  assert.deepEqual(await uiErrors(app), []);
});

// Characters per line of each long enough version text in the verse rows drawn
// (by row and column): the lines of a text are its text boxes with distinct tops.
const CHARS_PER_LINE = `
  const out = {};
  for (const row of document.querySelectorAll('#verses-body .row.verse')) {
    row.querySelectorAll('.col').forEach((col, at) => {
      const text = col.textContent;
      if (text.length < 80) return;
      const tops = [];
      const walk = document.createTreeWalker(col, NodeFilter.SHOW_TEXT);
      for (let node = walk.nextNode(); node; node = walk.nextNode()) {
        const range = document.createRange();
        range.selectNodeContents(node);
        for (const r of range.getClientRects()) tops.push(r.top);
      }
      tops.sort((a, b) => a - b);
      const lines = tops.filter((top, i) => i === 0 || top - tops[i - 1] > 4).length;
      out[row.dataset.index + '/' + at] = Math.round(text.length / lines);
    });
  }
  return out;`;

test('three versions at the default layout keep about 25 characters a line', async () => {
  await openBibleTab(app);
  assert.equal(await app.script("return document.documentElement.style.getPropertyValue('--w-slides')"), '',
    'the panes have their default widths');
  // Only the verses near the view are drawn: the list is read from its top to its end.
  const perText = {};
  await app.script("document.querySelector('#verses-body .listbox').scrollTop = 0");
  for (let step = 0; step < 200; step++) {
    Object.assign(perText, await app.script(CHARS_PER_LINE));
    const end = await app.script(`const list = document.querySelector('#verses-body .listbox');
      if (list.scrollTop >= list.scrollHeight - list.clientHeight - 1) return true;
      list.scrollTop += list.clientHeight / 2;
      return false;`);
    if (end) break;
    await new Promise((r) => setTimeout(r, 50));
  }
  const perLine = Object.values(perText);
  assert.ok(perLine.length >= 30, `the long texts of John 3 measured: ${perLine.length}`);
  assert.ok(Math.min(...perLine) >= 25, `characters a line: ${perLine.join(' ')}`);
  await app.script("document.querySelector('#verses-body .listbox').scrollTop = 0");
  console.log('# the verses in three versions:', await settledScreenshot(app, 'bible-three-versions'));
});

// Where the selected verse row lies against the verse list's visible box.
const SELECTED_IN_VIEW = `
  const list = document.querySelector('#verses-body .listbox').getBoundingClientRect();
  const row = document.querySelector('#verses-body .row[aria-selected="true"]')?.getBoundingClientRect();
  return row ? { inView: row.top >= list.top - 1 && row.bottom <= list.bottom + 1, top: row.top, bottom: row.bottom,
    listTop: list.top, listBottom: list.bottom } : null;`;

test('opening and closing the related verses keeps the selected verse in view', async () => {
  await openBibleTab(app);
  // The lowest verse row wholly in view, picked with a click.
  const lowest = await app.script(`const list = document.querySelector('#verses-body .listbox').getBoundingClientRect();
    const rows = [...document.querySelectorAll('#verses-body .row.verse')].filter((r) => r.getBoundingClientRect().bottom <= list.bottom);
    return Number(rows[rows.length - 1].dataset.index) + 1;`);
  await clickVerse(app, lowest);
  await waitFor(`verse ${lowest} picked`, async () => (await selectedVerse(app))?.num === lowest);
  const toggle = await app.driver.findElement({ id: 'xrefs-toggle' });
  await waitFor('the related verses offered', () => toggle.isDisplayed());
  assert.equal((await app.script(SELECTED_IN_VIEW)).inView, true);

  await toggle.click();
  await waitFor('the related verses open', () => app.script(
    "return !document.getElementById('xrefs-body').hidden && document.querySelectorAll('#xrefs-body .row').length > 0"));
  let at = null;
  await waitFor('the verse in view', async () => (at = await app.script(SELECTED_IN_VIEW)).inView, 5000)
    .catch(() => assert.fail(`the selected verse is out of view with the related verses open: ${JSON.stringify(at)}`));
  console.log('# the related verses open:', await settledScreenshot(app, 'bible-related-open'));

  await toggle.click();
  await waitFor('the related verses closed', () => app.script("return document.getElementById('xrefs-body').hidden"));
  assert.equal((await app.script(SELECTED_IN_VIEW)).inView, true, 'and again once they close');
  assert.equal((await selectedVerse(app)).num, lowest);
});
