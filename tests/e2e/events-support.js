// Helpers of the Events tab tests: the run sheet and slides as the page shows
// them, the Add menu, and what the stream window draws.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { choose, openTab, scriptIn, waitFor } from './support.js';

export const openEventsTab = (app) => openTab(app, 'events');

/** Shows the Events tab afresh, as a visit from another tab does: its lists are loaded again. */
export async function revisitEventsTab(app) {
  await openTab(app, 'songs');
  await openTab(app, 'events');
}

export const eventNames = (app) => app.script(
  "return [...document.querySelectorAll('#events-list-body .row .event-name')].map((n) => n.textContent)");

export const runSheet = (app) => app.script(`return [...document.querySelectorAll('#runsheet-body .row')]
  .sort((a, b) => a.dataset.index - b.dataset.index)
  .map((r) => ({ tag: r.querySelector('.tag').textContent, title: r.querySelector('.run-item-title').textContent,
    sub: r.querySelector('.run-item-sub').textContent, live: r.classList.contains('is-live'),
    selected: r.getAttribute('aria-selected') === 'true', chip: r.querySelector('.bg-chip').title }))`);

export const slidesTitle = (app) => app.script("return document.getElementById('ev-slides-title').textContent");

export const runStatus = (app) => app.script(
  "const s = document.getElementById('runsheet-status'); return s.hidden ? '' : s.textContent");

/** Waits for the run sheet to show these titles, in order; a time-out names what it showed. */
export async function waitRunSheet(app, titles) {
  let seen = [];
  try {
    await waitFor(`the run sheet ${titles.join(', ')}`, async () => {
      seen = (await runSheet(app)).map((r) => r.title);
      return JSON.stringify(seen) === JSON.stringify(titles);
    });
  } catch (error) {
    throw new Error(`${error.message} (it shows ${seen.join(', ')})`);
  }
}

/** Picks a kind from the Add menu with the mouse and waits for its dialog. */
export async function addFromMenu(app, label, dialog) {
  await choose(app, 'Add to run sheet', label);
  await waitFor(`the ${dialog} dialog`, () => app.script(
    // Keys typed next must reach the dialog's first field, not the window behind it.
    `const t = [...document.querySelectorAll('.modal-title')].pop();
     return t?.textContent === arguments[0] && !!t.closest('.modal')?.contains(document.activeElement)`, dialog));
}

/** The error line of the topmost dialog. */
export const dialogError = (app) => app.script(
  "return [...document.querySelectorAll('.modal')].pop()?.querySelector('.form-error')?.textContent ?? null");

export const dialogOpen = (app) => app.script("return !!document.querySelector('.modal-backdrop')");

/** What the stream window draws: its lines, its widget's text and its background picture or video. */
export const streamShows = (app, stream, main) => scriptIn(app, stream, main, `
  const media = document.querySelector('.stage-bg .bg-layer:last-child .bg-img');
  const layer = document.querySelector('.stage-bg .bg-layer:last-child');
  return {
    lines: [...document.querySelectorAll('.layer-lyrics .line')].map((l) => l.textContent),
    widget: document.querySelector('.widget-time')?.textContent ?? null,
    media: media ? media.tagName.toLowerCase() + ' ' + decodeURIComponent(media.src.split('/').pop()) : null,
    fit: media ? media.style.objectFit : null,
    color: layer ? layer.style.background : null,
  };`);

/** A picture and a short video made in `dir`, for importing. */
export function makeMediaSources(dir) {
  const picture = path.join(dir, 'Sunrise.png');
  execFileSync('convert', ['-size', '1280x720', 'gradient:#f4a340-#7a2f0b', picture]);
  const video = path.join(dir, 'Opening.webm');
  execFileSync('ffmpeg', ['-loglevel', 'error', '-y', '-f', 'lavfi', '-i', 'testsrc=size=320x180:rate=25:duration=3',
    '-c:v', 'libvpx', '-threads', '1', '-b:v', '200k', video], { stdio: ['ignore', 'ignore', 'pipe'], timeout: 60000 });
  return { picture, video, cleanup: () => fs.rmSync(dir, { recursive: true, force: true }) };
}
