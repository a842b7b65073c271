// What in the control window's web process grows over a service: each variant runs one
// kind of round of the service benchmark (real keys, the stream window open) in a fresh
// program, with part of the work switched off, and reports the growth from after a
// warm-up round as anonymous memory (smaps_rollup "Anonymous", the process's own heap)
// and PSS, per round and per slide change, its course every ten rounds (a cache that
// fills levels off, what is kept per round does not) and the mappings that changed most.
//   songs          songs found by typing, stepped through to their end and back
//   psalm          Psalm 119 verse by verse and back
//   runsheet       a six-item run sheet item by item and back
//   all            the three in turn, as the service benchmark has them
//   opensong       songs found by typing and opened, nothing put live
//   songsearch     song searches typed, nothing opened
//   songsearchset  the same searches, the page putting the text in the box letter by letter
// Modifiers after a "+": hidden (the live previews not displayed, so not drawn), nostream
// (no output window open), latin (the songs in Latin script only). Environment settings
// of the program after an "@": songs+hidden@NAME=VALUE,...
// Kinds that put nothing live run as many rounds as song rounds would for the changes.
// Run: node bench/e2e/control-memory-parts.js [changes] [variant ...]   (VL_BINARY picks
// another build; VL_BENCH_LOG=PREFIX keeps what the processes printed in PREFIX-VARIANT.txt)
import fs from 'node:fs';
import { launch, stopAll } from '../../tests/e2e/harness.js';
import { openStreamWindow } from '../../tests/e2e/screens-support.js';
import { activateControlWindow } from '../../tests/e2e/support.js';
import {
  SONGS, SONG_SEARCHES, makeRunSheet, openSong, slideRounds, songRound, songSearches,
} from './service-rounds.js';
import {
  MiB, anonymousOf, mappingChanges, mappingsOf, programProcess, pssOf, webProcesses,
} from './web-process-memory.js';

const CHANGES = Number(process.argv[2] || 2000);
const VARIANTS = process.argv.length > 3 ? process.argv.slice(3) : ['songs', 'psalm', 'runsheet', 'psalm+hidden'];
const KINDS = ['songs', 'psalm', 'runsheet', 'all', 'opensong', 'songsearch', 'songsearchset'];
const CHANGES_PER_SONG_ROUND = 30;

const HIDE_PREVIEWS = `const style = document.createElement('style');
  style.textContent = '.live-monitor { display: none !important }';
  document.head.append(style);`;

function parse(spec) {
  const [head, envText] = spec.split('@');
  const [kind, ...modifiers] = head.split('+');
  if (!KINDS.includes(kind)) throw new Error(`no variant ${kind}`);
  const env = Object.fromEntries((envText ? envText.split(',') : []).map((kv) => kv.split('=')));
  return { kind, modifiers, env };
}

// The song searches of songSearches, each letter put in the box by the page: the same
// searches and lists without the typing.
async function setSearches(app) {
  await app.script("document.getElementById('tab-songs').click()");
  const result = await app.driver.executeAsyncScript(`
    const [searches, done] = arguments;
    const box = document.getElementById('search');
    const pause = (ms) => new Promise((r) => setTimeout(r, ms));
    (async () => {
      for (const words of searches) {
        for (let i = 1; i <= words.length; i++) {
          box.value = words.slice(0, i);
          box.dispatchEvent(new Event('input'));
          await pause(60);
        }
        await pause(500);
      }
    })().then(() => done(true), (e) => done(String(e)));`, SONG_SEARCHES);
  if (result !== true) throw new Error(result);
}

// The rounds of a kind in turn, each answering the slide changes it made.
function roundsOf(app, sheet, kind, songs) {
  const [, psalm, runsheet] = slideRounds(app, sheet);
  const song = (n) => songRound(app, songs[n % songs.length]);
  const nothingLive = (act) => (n) => act(n).then(() => 0);
  return {
    songs: [song],
    psalm: [psalm],
    runsheet: [runsheet],
    all: [song, psalm, runsheet],
    opensong: [nothingLive((n) => openSong(app, songs[n % songs.length]))],
    songsearch: [nothingLive(() => songSearches(app))],
    songsearchset: [nothingLive(() => setSearches(app))],
  }[kind];
}

const read = (pid) => ({ anonymous: anonymousOf(pid), pss: pssOf(pid), mappings: mappingsOf(pid) });
const perChange = (bytes, n) => (n ? (bytes / 1024 / n).toFixed(2) : '-');

try {
  for (const spec of VARIANTS) {
    const { kind, modifiers, env } = parse(spec);
    const app = await launch({ env });
    try {
      await activateControlWindow(app);
      const sheet = await makeRunSheet(app);
      const [control] = webProcesses(app);
      if (modifiers.includes('hidden')) await app.script(HIDE_PREVIEWS);
      if (!modifiers.includes('nostream')) await openStreamWindow(app);
      await activateControlWindow(app);
      const rounds = roundsOf(app, sheet, kind, modifiers.includes('latin') ? SONGS.slice(0, 3) : SONGS);
      for (const round of rounds) await round(0);
      const before = read(control);
      const start = Date.now();
      let changes = 0;
      let n = 0;
      const trail = []; // anonymous MiB every ten rounds: the control window's, the program's
      for (; changes < CHANGES && (changes > 0 || n < CHANGES / CHANGES_PER_SONG_ROUND); n++) {
        changes += await rounds[n % rounds.length](n + 1);
        if (n % 10 === 9) trail.push(`${(anonymousOf(control) / MiB).toFixed(1)}/${(anonymousOf(programProcess(app)) / MiB).toFixed(1)}`);
      }
      await new Promise((r) => setTimeout(r, 5000));
      const after = read(control);
      console.log(`${spec.padEnd(24)} ${changes} changes, ${n} rounds in ${((Date.now() - start) / 60000).toFixed(1)} min:`
        + ` ${((after.anonymous - before.anonymous) / 1024 / n).toFixed(0)} KiB anonymous a round,`
        + ` anonymous ${(before.anonymous / MiB).toFixed(1)} -> ${(after.anonymous / MiB).toFixed(1)} MiB`
        + ` (${perChange(after.anonymous - before.anonymous, changes)} KiB a change),`
        + ` PSS ${(before.pss / MiB).toFixed(1)} -> ${(after.pss / MiB).toFixed(1)} MiB`
        + ` (${perChange(after.pss - before.pss, changes)} KiB a change)`);
      console.log(`  every ten rounds, anonymous MiB of the control window/the program: ${trail.join(' ')}`);
      console.log(mappingChanges(before.mappings, after.mappings).join('\n'));
    } finally {
      if (process.env.VL_BENCH_LOG) fs.writeFileSync(`${process.env.VL_BENCH_LOG}-${spec}.txt`, app.logText());
      await app.stop();
    }
  }
} finally {
  await stopAll();
}
