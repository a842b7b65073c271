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
// The program's PSS holds its half of the blocks of shared memory it draws through to the
// X server (each at most two frames of the largest monitor: 16 MiB on this full-HD
// screen), which fill up as windows are drawn: its own heap, the anonymous figure, is
// printed beside it.
// Run: node bench/e2e/service-memory.js [slides] [minutes]   (VL_BINARY picks another build)
import { launch, stopAll } from '../../tests/e2e/harness.js';
import { openStreamWindow } from '../../tests/e2e/screens-support.js';
import { activateControlWindow, sleep, waitFor } from '../../tests/e2e/support.js';
import { makeRunSheet, mixedActions, slideRounds } from './service-rounds.js';
import { MiB, anonymousOf, programProcess, programProcesses, pssOf, webProcesses } from './web-process-memory.js';

const SLIDES = Number(process.argv[2] || 12000);
const MINUTES = Number(process.argv[3] || 30);
const IDLE_MS = 60000;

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
    const rounds = slideRounds(app, sheet);
    const actions = mixedActions(app, (n) => { slides += n; });
    // Warm-up: each kind of round and each action once, so that what is made once (the
    // engine's compiled code and caches, the Bible's word index) is there before the
    // first reading that counts.
    for (const round of rounds) slides += await round(0);
    for (const action of actions) await action(0);
    const warmUpSlides = slides;
    const base = await settledReading(app, control);
    show(`after the warm-up`, base);

    const startedAt = Date.now();
    for (let n = rounds.length; slides < warmUpSlides + SLIDES; n++) {
      slides += await rounds[n % rounds.length](Math.floor(n / rounds.length));
      if (n % rounds.length === rounds.length - 1) show(`${slides - warmUpSlides} slides`, await steadyReading(app, control));
    }
    const afterSlides = await settledReading(app, control);
    show('after the slides', afterSlides);
    const slideMinutes = (Date.now() - startedAt) / 60000;

    const mixedStart = Date.now();
    let lastShown = mixedStart;
    for (let n = actions.length; Date.now() - mixedStart < MINUTES * 60000; n++) {
      await actions[n % actions.length](Math.floor(n / actions.length));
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
