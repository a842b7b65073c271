// The control window's heavier actions timed on the glass, beside the floor of the
// same engine in the same run. build/screen_latency sends real key presses and
// clicks (X test extension) and reads the screen until the area changes, and then
// until it has been still for 300 ms ("settled": the whole answer painted):
//   floor   a key in a bare window of the engine -> a host message -> a second window
//           changes a whole slide of text (screen_latency live)
//   editor  a click on the Songs tab's Edit -> the editor's 40 stanza cards
//   close   Escape in that editor, the caret in its title -> the dialog gone
//   slides  after a keystroke in the editor's Text view, a click on Slides -> the cards
//   grid    End in the Media tab's grid of 5,000 pictures -> its last cards
//   theme   a value typed into the theme's Left field, Return -> the stream window shows
//           the text there; the 250 ms save delay is taken off
// The X screen is two 1920x1080 monitors: the control window on the first, the stream
// window on the second. Rounds alternate the floors and the program.
// Run: node bench/e2e/control-glass.js [rounds] [samples] [action...]
//   (actions: editor close slides grid theme; all by default. VL_BINARY picks another build)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { ensureDisplay, launch, stopAll } from '../../tests/e2e/harness.js';
import { clickButton, controlWindowToFront, openTab, songLive, waitFor } from '../../tests/e2e/support.js';
import {
  controlScreen, LIVE_FLOOR, liveFloor, load, openStream, printRun, rectOf, screenLatency, streamArea,
  twoMonitors,
} from './glass.js';
import { STANZAS, showLongSong } from './long-song.js';

const ROUNDS = Number(process.argv[2] || 3);
const SAMPLES = Number(process.argv[3] || 10);
const ONLY = new Set(process.argv.slice(4));
const GAP = '300/300'; // gap after the settling / still for
const SAVE_DELAY_MS = 250;
const PICTURES = 5000;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// Each measurement answers { first, settled }: the times of the first change and of the settling.
const both = () => ({ first: [], settled: [] });
const add = (out, r, i = 0) => {
  out.first.push(r.times[i]);
  out.settled.push(r.settled[i]);
};
const cards = (app) => app.script('return document.querySelectorAll(".modal .stanza-card").length');

async function closeEditor(app) {
  await app.script("[...document.querySelectorAll('.modal button')].find((b) => b.textContent === 'Cancel').click()");
  await waitFor('the editor closed', () => app.script("return !document.querySelector('.modal')"), 10000, 20);
}

async function prepareEditor(app, s) {
  await controlWindowToFront(app);
  await openTab(app, 'songs');
  // The theme's round puts another song in the Songs tab.
  if (s.editor && await app.script("return document.getElementById('slides-title').textContent") !== 'Forty stanzas') {
    await showLongSong(app, { added: true });
  }
  if (!s.editor) {
    await showLongSong(app);
    const screen = await controlScreen(app);
    const edit = await rectOf(app, '#btn-song-edit');
    await app.driver.findElement({ id: 'btn-song-edit' }).click();
    await waitFor('the editor', async () => (await cards(app)) === STANZAS, 30000);
    s.editor = {
      screen,
      edit: screen.point(edit.x + edit.w / 2, edit.y + edit.h / 2),
      cards: screen.area(await rectOf(app, '.modal .editor-slides')),
    };
    await closeEditor(app);
  }
  await sleep(300);
}

async function measureEditor(app, display, s) {
  const out = both();
  for (let i = 0; i < SAMPLES; i++) {
    const r = screenLatency(display, ['clicks', s.editor.cards, GAP, s.editor.edit]);
    await waitFor('the editor with every card', async () => (await cards(app)) === STANZAS, 30000, 20);
    add(out, r);
    await closeEditor(app);
    await sleep(300);
  }
  return out;
}

async function measureClose(app, display, s) {
  const out = both();
  for (let i = 0; i < SAMPLES; i++) {
    await app.driver.findElement({ id: 'btn-song-edit' }).click();
    await waitFor('the editor with every card', async () => (await cards(app)) === STANZAS, 30000, 20);
    await sleep(400);
    add(out, screenLatency(display, ['keys', s.editor.cards, GAP, 'Escape']));
    await waitFor('the editor closed', () => app.script("return !document.querySelector('.modal')"), 10000, 20);
    await sleep(300);
  }
  return out;
}

async function measureSlides(app, display, s) {
  await app.driver.findElement({ id: 'btn-song-edit' }).click();
  await waitFor('the editor', async () => (await cards(app)) === STANZAS, 30000);
  const slidesTab = await rectOf(app, '.editor-tabs [data-tab="cards"]');
  const slidesPoint = s.editor.screen.point(slidesTab.x + slidesTab.w / 2, slidesTab.y + slidesTab.h / 2);
  const out = both();
  for (let i = 0; i < SAMPLES; i++) {
    await app.driver.findElement({ css: '.editor-tabs [data-tab="text"]' }).click();
    await waitFor('the Text view', () => app.script("return !document.querySelector('.editor-text').hidden"), 10000, 20);
    // One keystroke at the end of the first stanza's first line.
    await app.script(`const t = document.getElementById('song-text');
      const at = t.value.indexOf('\\n', t.value.indexOf('\\n') + 1); t.focus(); t.setSelectionRange(at, at);`);
    app.x11('xdotool', ['key', i % 2 ? 'BackSpace' : 'x']);
    await sleep(200);
    add(out, screenLatency(display, ['clicks', s.editor.cards, GAP, slidesPoint]));
  }
  await closeEditor(app);
  return out;
}

async function importPictures(app) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vl-glass-media-'));
  try {
    const tiny = path.join(dir, 'tiny.png');
    execFileSync('convert', ['-size', '64x36', 'gradient:#336699-#993366', tiny]);
    const paths = [];
    for (let i = 0; i < PICTURES; i++) {
      paths.push(path.join(dir, `Picture ${String(i).padStart(4, '0')}.png`));
      fs.linkSync(tiny, paths[i]);
    }
    await app.driver.manage().setTimeouts({ script: 600000 });
    for (let i = 0; i < paths.length; i += 500) await app.call('import_media_paths', { paths: paths.slice(i, i + 500) });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// Before the stream window opens: the control page loaded again forgets its open windows.
async function fillGrid(app) {
  await importPictures(app);
  await app.script("localStorage.setItem('mediaView', 'grid'); localStorage.setItem('mediaTab', 'all');");
  await app.driver.navigate().refresh();
  await waitFor('the library', () => app.script(
    `return document.querySelector('#media-tabs-slot .tab .tab-count')?.textContent === '${PICTURES}'`), 60000);
}

async function prepareGrid(app, s) {
  await controlWindowToFront(app);
  await openTab(app, 'media');
  await waitFor('the grid', () => app.script("return !!document.querySelector('#media-list-body > .grid .card, #media-list-body > .grid [role=option]')"), 30000);
  const screen = await controlScreen(app);
  await app.script(`const g = document.querySelector('#media-list-body > .grid');
    g.scrollTop = 0; g.focus();`);
  s.grid = screen.area(await rectOf(app, '#media-list-body > .grid'));
  await sleep(300);
}

// End and Home in turn: only the steps to the end count.
async function measureGrid(app, display, s) {
  const r = screenLatency(display, ['keys', s.grid, GAP, ...Array.from({ length: 2 * SAMPLES }, (_, i) => (i % 2 ? 'Home' : 'End'))]);
  const atEnd = await app.script(`const g = document.querySelector('#media-list-body > .grid');
    return g.scrollTop + g.clientHeight >= g.scrollHeight - 2 || g.scrollTop === 0;`);
  if (!atEnd) throw new Error('the grid did not scroll to its ends');
  const out = both();
  for (let i = 0; i < r.times.length; i += 2) add(out, r, i);
  return out;
}

async function prepareTheme(app, s) {
  await controlWindowToFront(app);
  if (!s.theme) {
    await songLive(app);
    s.themeArea = await streamArea(app, s.stream);
    await openTab(app, 'themes');
    await waitFor('the first theme open', () => app.script("return document.querySelectorAll('#layers-host .layer-row').length > 0"), 20000);
    await clickButton(app, 'Position', '#theme-form');
    s.theme = true;
  }
  await openTab(app, 'themes');
  const screen = await controlScreen(app);
  const field = await rectOf(app, '#theme-form input[aria-label="Left"]');
  s.leftField = screen.point(field.x + field.w / 2, field.y + field.h / 2).split(',');
}

async function measureTheme(app, display, s) {
  const out = both();
  const start = Math.max(2, Math.round(Number(await app.script(
    "return document.querySelector('#theme-form input[aria-label=\"Left\"]').value"))));
  for (let i = 0; i < SAMPLES; i++) {
    app.x11('xdotool', ['mousemove', ...s.leftField, 'click', '1', 'key', 'ctrl+a', 'type', String(i % 2 ? start : start - 1)]);
    await sleep(200);
    const r = screenLatency(display, ['keys', s.themeArea, GAP, 'Return']);
    const less = (t) => (t < 0 ? t : t - SAVE_DELAY_MS);
    add(out, { times: r.times.map(less), settled: r.settled.map(less) });
  }
  return out;
}


const ACTIONS = [
  ['editor', 'Edit -> the song editor, 40 stanzas', prepareEditor, measureEditor],
  ['close', 'Escape -> the song editor gone', prepareEditor, measureClose],
  ['slides', 'Slides view after a keystroke', prepareEditor, measureSlides],
  ['grid', 'End in the grid of 5,000 pictures', prepareGrid, measureGrid],
  ['theme', 'theme Left field, Return -> the stream window, less the save delay', prepareTheme, measureTheme],
].filter(([key]) => ONLY.size === 0 || ONLY.has(key));

try {
  const display = await ensureDisplay({ width: 3840, height: 1080 });
  twoMonitors(display);
  const app = await launch();
  try {
    if (ACTIONS.some(([key]) => key === 'grid')) await fillGrid(app);
    const s = { stream: await openStream(app, await app.driver.getWindowHandle()) };
    const times = { [LIVE_FLOOR]: [] };
    for (const [, name] of ACTIONS) {
      times[`${name}: first change`] = [];
      times[`${name}: settled`] = [];
    }
    const loads = [];
    for (let round = 0; round < ROUNDS; round++) {
      loads.push(load());
      times[LIVE_FLOOR].push(...liveFloor(display, SAMPLES, 600));
      for (const [, name, prepare, measure] of ACTIONS) {
        await prepare(app, s);
        const { first, settled } = await measure(app, display, s);
        times[`${name}: first change`].push(...first);
        times[`${name}: settled`].push(...settled);
      }
    }
    printRun(loads, times);
  } finally {
    await app.stop();
  }
} finally {
  await stopAll();
}
