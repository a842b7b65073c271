// Helpers of the Songs tab tests: the search box, the two lists and what the
// Songs tab's live preview draws, read from the control window.
import { dialogTitle, keys, openTab, pressInMain, waitFor } from './support.js';

export const openSongsTab = (app) => openTab(app, 'songs');

/** The song editor for a new song, opened from the keyboard (File > New Song) in the Songs tab. */
export async function newSongEditor(app) {
  await openSongsTab(app);
  await waitFor('the editor for a new song', async () => {
    if ((await dialogTitle(app)) === 'New song') return true;
    await pressInMain(app, 'ctrl+n');
    return (await dialogTitle(app)) === 'New song';
  }, 20000, 500);
}

const searchBoxValue = (app) => app.script("return document.getElementById('search').value");

/**
 * Empties the search box and types the text into it (WebDriver keys). Right
 * after a reload the keys can reach the page before the box holds the focus,
 * so the typing is done again until the box holds the text.
 */
export async function search(app, text) {
  for (let attempt = 1; ; attempt += 1) {
    const maxLength = await app.script(`const box = document.getElementById('search');
      box.focus(); box.value = ''; box.dispatchEvent(new Event('input'));
      return box.maxLength;`);
    await keys(app, text);
    const held = maxLength > 0 ? text.slice(0, maxLength) : text;
    try {
      await waitFor(`the search box to hold ${held}`, async () => (await searchBoxValue(app)) === held, 3000);
      return;
    } catch (error) {
      if (attempt === 3) throw error;
    }
  }
}

export const songTitles = (app) => app.script(
  "return [...document.querySelectorAll('#songs-body .row')].map((r) => r.textContent)");

export const slideTitle = (app) => app.script("return document.getElementById('slides-title').textContent");

/** Index of the slide row carrying the live mark, or -1. */
export const liveRow = (app) => app.script(
  "return [...document.querySelectorAll('#slides-body .row')].findIndex((r) => r.classList.contains('is-live'))");

/** The lines the Songs tab's live preview draws (the same state the output windows get). */
export const previewLines = (app, selector = '.layer-lyrics .line') => app.script(
  `const box = document.querySelector('#panes .live-monitor');
   return [...box.querySelectorAll(${JSON.stringify(selector)})].map((l) => l.textContent);`);

export async function waitLive(app, index, firstLine) {
  await waitFor(`slide ${index} live`, async () => (await liveRow(app)) === index
    && (await previewLines(app))[0] === firstLine, 10000, 50);
}

/** Waits until the list shows exactly this hit. */
export async function waitOnlyHit(app, title) {
  let seen = [];
  try {
    await waitFor(`the hit ${title}`, async () => {
      seen = await songTitles(app);
      return seen.length === 1 && seen[0] === title;
    });
  } catch (error) {
    const box = await searchBoxValue(app).catch(() => '?');
    throw new Error(`${error.message} (the search box holds ${JSON.stringify(box)}; the list shows ${JSON.stringify(seen.slice(0, 5))})`);
  }
}
