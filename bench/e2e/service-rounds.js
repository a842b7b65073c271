// What an operator does over a service, for the memory benchmarks: slide rounds (a song
// found by typing and stepped through, Psalm 119 verse by verse, a run sheet item by
// item) and the actions of mixed use (searches, the song editor, theme edits, the media
// library, a few slides), all with real key presses.
import { execFileSync } from 'node:child_process';
import { dialogTitle, sleep, waitFor } from '../../tests/e2e/support.js';

// Between key presses: quick, as an operator flicking through, but every step is drawn.
const KEY_DELAY_MS = '40';

// Songs of the seed library: what the operator types (xdotool types Latin letters only),
// and the title the hit shows.
export const SONGS = [
  ['morning', 'Morning Light'], ['lanterns', 'Lanterns on the Water'], ['table', 'Small Table, Open Door'],
  ['velicham', 'നീ എൻ വെളിച്ചം'],
];
const PSALM_VERSES = 176;

// Real key presses into the window that has the keyboard; a loaded X server may take its time.
const xdotool = (app, args) => execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: app.display }, timeout: 120000 });
const press = (app, ...keys) => {
  for (let i = 0; i < keys.length; i += 20) xdotool(app, ['key', '--delay', KEY_DELAY_MS, ...keys.slice(i, i + 20)]);
};
const type = (app, text) => xdotool(app, ['type', '--delay', '60', text]);
const repeat = (key, n) => Array.from({ length: n }, () => key);
const visibleRegion = "document.querySelector('.region:not([hidden])')";

// The index of the live row of a list, as its mark shows it; null when none is live.
const liveIndex = (app, body) => app.script(
  `const row = document.querySelector('#${body} .row.is-live'); return row ? Number(row.dataset.index) : null`);

// Does act() until check() holds: under load the page may drop a key, or take a key or
// a click before the list it was meant for is there.
async function actUntil(act, check, what) {
  for (let tries = 0; tries < 5; tries++) {
    await act();
    try {
      return await waitFor(what, check, 10000);
    } catch (error) {
      if (tries === 4) throw error;
    }
  }
}

const pressUntil = (app, keys, check, what) => actUntil(() => press(app, ...keys), check, what);

// Steps what is live to `target` of `position` (an async reading of where the live slide
// is, as a number) with the arrow keys. Under load the page may drop a key: once the
// position has rested for a while short of the target, the keys still wanting are
// pressed again. Answers the slide changes made.
async function stepTo(app, position, target, what) {
  let changes = 0;
  for (let tries = 0; tries < 20; tries++) {
    let at = await position();
    if (at === target) return changes;
    if (at === null) throw new Error(`nothing live while stepping to ${what}`);
    press(app, ...repeat(target > at ? 'Right' : 'Left', Math.abs(target - at)));
    let restedSince = Date.now();
    for (;;) {
      await sleep(100);
      const now = await position();
      if (now !== at) {
        changes += Math.abs(now - at);
        at = now;
        restedSince = Date.now();
      }
      if (at === target) return changes;
      if (Date.now() - restedSince > 5000) break;
    }
  }
  throw new Error(`could not step to ${what}`);
}

async function showTab(app, key, tab) {
  press(app, `ctrl+${key}`);
  await waitFor(`the ${tab} tab`, () => app.script(`return ${visibleRegion}?.dataset.tab === arguments[0]`, tab), 20000);
}

// Typed in the shared search box, which Ctrl+F gives the keyboard with its text selected.
async function typeSearch(app, text) {
  press(app, 'ctrl+f');
  await waitFor('the search box', () => app.script("return document.activeElement?.id === 'search'"), 10000);
  type(app, text);
}

// A song found by typing and opened in the slide list.
export async function openSong(app, [query, title]) {
  await showTab(app, 2, 'songs');
  await typeSearch(app, query);
  await waitFor(`the hit ${title}`, () => app.script(
    "return document.querySelector('#songs-body .row')?.textContent.startsWith(arguments[0]) ?? false", title), 20000);
  press(app, 'Down');
  await waitFor(`${title} open`, () => app.script("return document.getElementById('slides-title').textContent === arguments[0]", title), 20000);
}

// A song found by typing, its first slide live, then stepped to its end and back: answers the changes.
export async function songRound(app, song) {
  const title = song[1];
  await openSong(app, song);
  const position = () => liveIndex(app, 'slides-body');
  await pressUntil(app, ['Return', 'Return'], async () => (await position()) === 0, `${title} live`);
  const last = await app.script("return document.querySelectorAll('#slides-body .row').length - 1");
  let changes = 1;
  for (let swing = 0; swing < 2; swing++) {
    changes += await stepTo(app, position, last, `the last slide of ${title}`);
    changes += await stepTo(app, position, 0, `the first slide of ${title}`);
  }
  return changes;
}

// Psalm 119 from its first verse to its last and back.
export async function psalmRound(app) {
  await showTab(app, 3, 'bible');
  await typeSearch(app, 'Psalm 119:1');
  press(app, 'Return');
  await waitFor('Psalm 119', () => app.script("return document.getElementById('verses-title').textContent === 'Psalms 119'"), 20000);
  await waitFor('verse 1 chosen', () => app.script(
    "return document.querySelector('#verses-body .row[aria-selected=\"true\"]')?.dataset.index === '0'"), 20000);
  // When the chapter was open already, the search box keeps the keyboard.
  await app.script("(document.querySelector('#verses-body .listbox') ?? document.getElementById('verses-body')).focus()");
  const position = () => liveIndex(app, 'verses-body');
  await pressUntil(app, ['Return'], async () => (await position()) === 0, 'verse 1 live');
  return 1 + await stepTo(app, position, PSALM_VERSES - 1, 'the last verse')
    + await stepTo(app, position, 0, 'the first verse');
}

// The run sheet from its first slide to its last and back; `offsets` is where each item's
// slides start among all of them, `slides` their number.
export async function runSheetRound(app, { offsets, slides }) {
  await showTab(app, 1, 'events');
  await actUntil(() => app.script("document.querySelector('#runsheet-body .row[data-index=\"0\"]')?.click()"),
    itemShown(app, 0), 'the first item shown');
  await app.script("document.querySelector('#ev-slides-body .listbox').focus()");
  const position = async () => {
    const [item, slide] = [await liveIndex(app, 'runsheet-body'), await liveIndex(app, 'ev-slides-body')];
    return item === null || slide === null ? null : offsets[item] + slide;
  };
  await pressUntil(app, ['Home', 'Return'], async () => (await position()) === 0, 'the first slide live');
  return 1 + await stepTo(app, position, slides - 1, 'the last slide of the run sheet')
    + await stepTo(app, position, 0, 'the first slide of the run sheet');
}

// Whether the Slides pane shows run-sheet item `item`'s slides.
const itemShown = (app, item) => () => app.script(`
  const row = document.querySelector('#runsheet-body .row[data-index="${item}"]');
  return document.getElementById('ev-slides-title').textContent === row.querySelector('.run-item-title').textContent
    && document.querySelector('#ev-slides-body .row') !== null`);

// The service's run sheet: three songs, a passage and two text slides. Answers where each
// item's slides start, as the Slides pane lists them, and how many there are.
export async function makeRunSheet(app) {
  const event = await app.api('createEvent', { name: 'Sunday service' });
  for (const [, title] of SONGS.slice(0, 3)) {
    const song = (await app.api('searchSongs', title, null)).find((s) => s.title === title);
    await app.api('addEventItem', event, { kind: 'song', song_id: song.id });
  }
  await app.api('addEventItem', event, {
    kind: 'bible', translations: ['kjv'], book: 'PSA', chapter: 23, verse_start: 1, verse_end: 6,
  });
  await app.api('addEventItem', event, { kind: 'slide', title: 'Notices', body: 'Tea after the service\n\nChoir at seven' });
  await app.api('addEventItem', event, { kind: 'slide', title: 'Blessing', body: 'Go in peace' });
  // Shown afresh, as a visit from another tab does, with the new event open.
  await showTab(app, 2, 'songs');
  await showTab(app, 1, 'events');
  await waitFor('the event', () => app.script("return document.querySelector('#events-list-body .row') !== null"), 20000);
  await app.script("document.querySelector('#events-list-body .row').click()");
  await waitFor('the run sheet', () => app.script("return document.querySelectorAll('#runsheet-body .row').length === 6"), 20000);
  const offsets = [];
  let slides = 0;
  for (let item = 0; item < 6; item++) {
    await app.script(`document.querySelector('#runsheet-body .row[data-index="${item}"]').click()`);
    await waitFor(`item ${item} shown`, itemShown(app, item), 20000);
    offsets.push(slides);
    slides += await app.script("return document.querySelectorAll('#ev-slides-body .row').length");
  }
  console.log(`# run sheet: items start at slides ${offsets.join(', ')} of ${slides}`);
  return { offsets, slides };
}

// ---- Mixed use --------------------------------------------------------------------

async function closeDialog(app) {
  press(app, 'Escape');
  await waitFor('the dialog closed', async () => (await dialogTitle(app)) === null, 20000);
}

// What the operator types in the Songs tab's search box, one search after another.
export const SONG_SEARCHES = ['light', 'river', 'door', 'sing my heart'];

export async function songSearches(app) {
  await showTab(app, 2, 'songs');
  for (const words of SONG_SEARCHES) {
    await typeSearch(app, words);
    await sleep(500);
  }
}

export async function songEditor(app, song) {
  await openSong(app, song);
  press(app, 'ctrl+e');
  await waitFor('the song editor', async () => (await dialogTitle(app)) !== null, 20000);
  await sleep(1000);
  await closeDialog(app);
}

export async function bibleSearch(app, words) {
  await showTab(app, 3, 'bible');
  await typeSearch(app, words);
  press(app, 'Return');
  await waitFor('the search results', () => app.script(
    "const p = document.querySelector('.bible-search-popup'); return !!p && !p.hidden && p.querySelector('.row') !== null"), 30000);
  await sleep(500);
  press(app, 'Escape');
}

// The first theme's layer moved by its Left field, one step each way.
export async function themeEdits(app, round) {
  await showTab(app, 5, 'themes');
  await waitFor('a theme open', () => app.script("return document.querySelectorAll('#layers-host .layer-row').length > 0"), 30000);
  await app.script("[...document.querySelectorAll('#theme-form button')].find((b) => b.textContent === 'Position')?.click()");
  for (const left of [round % 2 ? 6 : 5, round % 2 ? 5 : 6]) {
    await app.script(`const field = document.querySelector('#theme-form input[aria-label="Left"]');
      field.value = arguments[0]; field.dispatchEvent(new Event('change'));`, String(left));
    await sleep(800);
  }
}

export async function mediaLibrary(app) {
  await showTab(app, 4, 'media');
  await sleep(1000);
}

// A few slides at an operator's pace.
export async function someSlides(app) {
  await showTab(app, 2, 'songs');
  await typeSearch(app, 'morning');
  await waitFor('the hit', () => app.script("return document.querySelectorAll('#songs-body .row').length > 0"), 20000);
  press(app, 'Down');
  await sleep(500);
  press(app, 'Return', 'Return');
  for (let i = 0; i < 4; i++) {
    await sleep(1500);
    press(app, i % 2 ? 'Left' : 'Right');
  }
  return 5;
}

/** The three kinds of slide round, each answering the slide changes it made; `n` picks the song. */
export const slideRounds = (app, sheet) => [
  (n) => songRound(app, SONGS[n % SONGS.length]),
  () => psalmRound(app),
  () => runSheetRound(app, sheet),
];

/** The actions of mixed use; `onSlides(n)` is told of the slide changes one made. */
export const mixedActions = (app, onSlides) => [
  () => songSearches(app),
  (n) => songEditor(app, SONGS[n % SONGS.length]),
  (n) => bibleSearch(app, ['light', 'shepherd', 'mercy', 'river'][n % 4]),
  (n) => themeEdits(app, n),
  () => mediaLibrary(app),
  () => someSlides(app).then(onSlides),
];
