// Memory of a whole service on one profile. The operator presents on the stream window
// from the control window with real keys: songs found by typing in the search box and
// stepped through, a long psalm verse by verse, and a run sheet of songs, a passage and
// text slides item by item, until `slides` slide changes have gone out; then `minutes` of
// mixed use: song and Bible searches, the song editor opened and closed, a theme's values
// changed in the theme editor, the media library, and a slide now and then. Every
// process's PSS (smaps_rollup) is read after each round: the program's own process, and
// all processes together (the program, its web processes and the network process).
// Growth is from the reading after the warm-up to the end of each part, each reading taken
// while the stream window has one page (not while a renewal's new page loads).
// Targets: the program grows less than 10 MiB, all processes less than 100 MiB.
// The program's PSS holds its half of the block of shared memory it draws through to the
// X server, which fills up (to 64 MiB on this full-HD screen) as windows are drawn: its
// own heap, the anonymous figure, is printed beside it.
// Run: node bench/e2e/service-memory.js [slides] [minutes]   (VL_BINARY picks another build)
import { execFileSync } from 'node:child_process';
import { launch, stopAll } from '../../tests/e2e/harness.js';
import { openStreamWindow } from '../../tests/e2e/screens-support.js';
import { activateControlWindow, dialogTitle, sleep, waitFor } from '../../tests/e2e/support.js';
import { MiB, anonymousOf, programProcess, programProcesses, pssOf, webProcesses } from './web-process-memory.js';

const SLIDES = Number(process.argv[2] || 12000);
const MINUTES = Number(process.argv[3] || 30);
// Between key presses: quick, as an operator flicking through, but every step is drawn.
const KEY_DELAY_MS = '40';
const IDLE_MS = 60000;

// Songs of the seed library: what the operator types (xdotool types Latin letters only),
// and the title the hit shows.
const SONGS = [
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
async function openSong(app, [query, title]) {
  await showTab(app, 2, 'songs');
  await typeSearch(app, query);
  await waitFor(`the hit ${title}`, () => app.script(
    "return document.querySelector('#songs-body .row')?.textContent.startsWith(arguments[0]) ?? false", title), 20000);
  press(app, 'Down');
  await waitFor(`${title} open`, () => app.script("return document.getElementById('slides-title').textContent === arguments[0]", title), 20000);
}

// A song found by typing, its first slide live, then stepped to its end and back: answers the changes.
async function songRound(app, song) {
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
async function psalmRound(app) {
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
async function runSheetRound(app, { offsets, slides }) {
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
async function makeRunSheet(app) {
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

async function songSearches(app) {
  await showTab(app, 2, 'songs');
  for (const words of ['light', 'river', 'door', 'sing my heart']) {
    await typeSearch(app, words);
    await sleep(500);
  }
}

async function songEditor(app, song) {
  await openSong(app, song);
  press(app, 'ctrl+e');
  await waitFor('the song editor', async () => (await dialogTitle(app)) !== null, 20000);
  await sleep(1000);
  await closeDialog(app);
}

async function bibleSearch(app, words) {
  await showTab(app, 3, 'bible');
  await typeSearch(app, words);
  press(app, 'Return');
  await waitFor('the search results', () => app.script(
    "const p = document.querySelector('.bible-search-popup'); return !!p && !p.hidden && p.querySelector('.row') !== null"), 30000);
  await sleep(500);
  press(app, 'Escape');
}

// The first theme's layer moved by its Left field, one step each way.
async function themeEdits(app, round) {
  await showTab(app, 5, 'themes');
  await waitFor('a theme open', () => app.script("return document.querySelectorAll('#layers-host .layer-row').length > 0"), 30000);
  await app.script("[...document.querySelectorAll('#theme-form button')].find((b) => b.textContent === 'Position')?.click()");
  for (const left of [round % 2 ? 6 : 5, round % 2 ? 5 : 6]) {
    await app.script(`const field = document.querySelector('#theme-form input[aria-label="Left"]');
      field.value = arguments[0]; field.dispatchEvent(new Event('change'));`, String(left));
    await sleep(800);
  }
}

async function mediaLibrary(app) {
  await showTab(app, 4, 'media');
  await sleep(1000);
}

// A few slides at an operator's pace.
async function someSlides(app) {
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

// ---- Readings ---------------------------------------------------------------------

// `control` is the control window's web process.
function read(app, control) {
  const sum = (pids, of) => pids.reduce((total, pid) => {
    try { return total + of(pid); } catch { return total; }
  }, 0);
  const program = programProcess(app);
  return {
    program: pssOf(program),
    programAnonymous: anonymousOf(program),
    all: sum(programProcesses(app), pssOf),
    control: sum([control], pssOf),
    stream: sum(webProcesses(app).filter((pid) => pid !== control), pssOf),
  };
}

// A reading while the stream window has one page (control window, stream window).
async function steadyReading(app, control) {
  await waitFor('one page in the stream window', () => webProcesses(app).length <= 2, 60000, 200).catch(() => {});
  return read(app, control);
}

// The middle of three steady readings a few seconds apart, member by member: shared
// frame buffers make one reading of PSS jump by some MiB.
async function settledReading(app, control) {
  const three = [];
  for (let i = 0; i < 3; i++) {
    if (i) await sleep(3000);
    three.push(await steadyReading(app, control));
  }
  const middle = (key) => three.map((r) => r[key]).sort((a, b) => a - b)[1];
  return Object.fromEntries(Object.keys(three[0]).map((key) => [key, middle(key)]));
}

const mib = (bytes) => (bytes / MiB).toFixed(1);
const show = (label, r) => console.log(
  `${label.padEnd(24)} program ${mib(r.program).padStart(6)} MiB (anonymous ${mib(r.programAnonymous).padStart(5)})`
  + `  all ${mib(r.all).padStart(7)}  control window ${mib(r.control).padStart(6)}  stream window ${mib(r.stream).padStart(6)}`);

try {
  const app = await launch();
  try {
    await activateControlWindow(app);
    const sheet = await makeRunSheet(app);
    const [control] = webProcesses(app);
    await openStreamWindow(app);
    await activateControlWindow(app);
    show('start', await steadyReading(app, control));

    let slides = 0;
    const slideRounds = [
      (n) => songRound(app, SONGS[n % SONGS.length]),
      () => psalmRound(app),
      () => runSheetRound(app, sheet),
    ];
    const mixedActions = [
      () => songSearches(app),
      (n) => songEditor(app, SONGS[n % SONGS.length]),
      (n) => bibleSearch(app, ['light', 'shepherd', 'mercy', 'river'][n % 4]),
      (n) => themeEdits(app, n),
      () => mediaLibrary(app),
      () => someSlides(app).then((n) => { slides += n; }),
    ];
    // Warm-up: each kind of round and each action once, so that what is made once (the
    // engine's compiled code and caches, the Bible's word index) is there before the
    // first reading that counts.
    for (const round of slideRounds) slides += await round(0);
    for (const action of mixedActions) await action(0);
    const warmUpSlides = slides;
    const base = await settledReading(app, control);
    show(`after the warm-up`, base);

    const startedAt = Date.now();
    for (let n = slideRounds.length; slides < warmUpSlides + SLIDES; n++) {
      slides += await slideRounds[n % slideRounds.length](Math.floor(n / slideRounds.length));
      if (n % slideRounds.length === slideRounds.length - 1) show(`${slides - warmUpSlides} slides`, await steadyReading(app, control));
    }
    const afterSlides = await settledReading(app, control);
    show('after the slides', afterSlides);
    const slideMinutes = (Date.now() - startedAt) / 60000;

    const mixedStart = Date.now();
    let lastShown = mixedStart;
    for (let n = mixedActions.length; Date.now() - mixedStart < MINUTES * 60000; n++) {
      await mixedActions[n % mixedActions.length](Math.floor(n / mixedActions.length));
      if (Date.now() - lastShown > 60000) {
        lastShown = Date.now();
        show(`mixed use ${((lastShown - mixedStart) / 60000).toFixed(0)} min`, await steadyReading(app, control));
      }
    }
    const end = await settledReading(app, control);
    show('end', end);
    // What the engines give back by themselves once the operator pauses (garbage
    // collection, caches), so what was still garbage at the end is told apart from
    // what is kept.
    await sleep(IDLE_MS);
    const idle = await settledReading(app, control);
    show(`after ${IDLE_MS / 1000} s idle`, idle);

    const growth = (from, to) => ({ program: mib(to.program - from.program), all: mib(to.all - from.all) });
    console.log(JSON.stringify({
      slideChanges: slides - warmUpSlides,
      slideMinutes: Number(slideMinutes.toFixed(1)),
      mixedMinutes: MINUTES,
      afterWarmUpMiB: { program: mib(base.program), all: mib(base.all) },
      growthOverSlidesMiB: growth(base, afterSlides),
      growthOverMixedUseMiB: growth(afterSlides, end),
      growthOverServiceMiB: growth(base, end),
      growthAfterIdleMiB: growth(base, idle),
      targetMiB: { program: 10, all: 100 },
    }, null, 2));
  } finally {
    await app.stop();
  }
} finally {
  await stopAll();
}
