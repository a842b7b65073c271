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

/** Empties the search box and types the text into it (WebDriver keys). */
export async function search(app, text) {
  await app.script(`const box = document.getElementById('search');
    box.focus(); box.value = ''; box.dispatchEvent(new Event('input'));`);
  await keys(app, text);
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
export const waitOnlyHit = (app, title) => waitFor(`the hit ${title}`, async () => {
  const titles = await songTitles(app);
  return titles.length === 1 && titles[0] === title;
});
