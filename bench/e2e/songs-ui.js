// Scripted timings of the Songs tab in the real program:
//   search  a keystroke in the search box -> the song list repainted with its answer, on a
//           library of 50,000 songs shaped like the songs benchmark's (20,000 made-up words
//           with Zipf-like frequencies, 4 to 7 stanzas of 4 lines with chords, en/ml/ta)
//   step    Right Arrow in the control window -> the next slide painted in the stream window
// Times run from the key event's own time stamp in the page to the end of the first frame
// rendered after the change (a task queued from that frame's animation callback), so the
// WebDriver round trip is not counted.
// Run: node bench/e2e/songs-ui.js [keystrokes] [steps]   (VL_BINARY picks another build)
import fs from 'node:fs';
import path from 'node:path';
import { Key } from 'selenium-webdriver';
import { launch, stopAll } from '../../tests/e2e/harness.js';
import { switchToLabel, waitFor } from '../../tests/e2e/output-support.js';
import { SONGS, library, rng, vocabulary } from './song-library.js';
import { stepOnStream } from './stream-steps.js';

const KEYSTROKES = Number(process.argv[2] || 60);
const STEPS = Number(process.argv[3] || 60);

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];

// Page-side probe: key event time stamps of the control window, and the frame after each
// change of the song list (Songs tab) or of a stage (stream window), as epoch milliseconds.
const PROBE = `
  const [selector] = arguments;
  window.__bench = { keys: [], frames: [] };
  const epoch = (t) => performance.timeOrigin + t;
  if (!window.__benchKeys) {
    window.__benchKeys = true;
    document.addEventListener('keydown', (e) => window.__bench.keys.push(epoch(e.timeStamp)), true);
  }
  window.__benchObserver?.disconnect();
  window.__benchObserver = new MutationObserver(() => {
    if (window.__bench.pending) return;
    window.__bench.pending = true;
    // A task queued from the frame's callback runs once that frame's rendering is done.
    requestAnimationFrame(() => setTimeout(() => {
      window.__bench.pending = false;
      window.__bench.frames.push(epoch(performance.now()));
    }, 0));
  });
  window.__benchObserver.observe(document.querySelector(selector), { childList: true, subtree: true, characterData: true });
  return true;`;

async function benchSearch(app, words) {
  await waitFor('the Songs tab', async () => {
    await app.script("document.getElementById('tab-songs').click()");
    return app.script("return document.getElementById('tab-songs').getAttribute('aria-selected') === 'true'");
  }, 30000);
  await waitFor('the first song list', () => app.script(
    "return document.getElementById('songs-count').textContent === '10000'"), 60000);
  await app.script(PROBE, '#songs-body');
  const box = await app.driver.findElement({ id: 'search' });
  const next = rng(3);
  const times = [];
  const typed = [];
  while (times.length < KEYSTROKES) {
    // Common and rarer words alike, typed a letter at a time.
    const word = words[Math.floor(next() * next() * 2000)].slice(0, 5);
    await app.script("const b = document.getElementById('search'); b.value = ''; b.dispatchEvent(new Event('input'));");
    await waitFor('the cleared list', () => app.script(
      "return document.getElementById('songs-count').textContent === '10000'"), 30000, 20);
    await new Promise((r) => setTimeout(r, 100));
    for (let n = 1; n <= word.length; n++) {
      const ch = word[n - 1];
      typed.push(word.slice(0, n));
      const before = await app.script('return [window.__bench.keys.length, window.__bench.frames.length]');
      await box.sendKeys(ch);
      const [key, frame] = await waitFor('the list repainted', () => app.script(`
        const b = window.__bench;
        return b.keys.length > ${before[0]} && b.frames.length > ${before[1]} && !b.pending
          ? [b.keys[b.keys.length - 1], b.frames[b.frames.length - 1]] : null;`), 30000, 10);
      times.push(frame - key);
      if (times.length >= KEYSTROKES) break;
    }
  }
  // The same searches as bare command round trips, to tell the page's share from the
  // back end's and the bridge's.
  const commands = await app.driver.executeAsyncScript(`
    const [queries, done] = arguments;
    (async () => {
      const api = await import('app://localhost/js/api.js');
      const out = [];
      for (const q of queries) {
        const t = performance.now();
        await api.searchSongs(q, null);
        out.push(performance.now() - t);
      }
      return out;
    })().then(done, (e) => done(String(e)));`, typed);
  return { times, commands };
}

async function loadLongSong(app) {
  await app.script("const b = document.getElementById('search'); b.value = 'Forty stanzas'; b.dispatchEvent(new Event('input'));");
  await waitFor('the long song listed', () => app.script(
    "return document.querySelector('#songs-body .row')?.textContent === 'Forty stanzas'"), 30000);
  await app.driver.findElement({ css: '#songs-body .row' }).click();
  await waitFor('the long song loaded', () => app.script(
    "return document.getElementById('slides-title').textContent === 'Forty stanzas'"), 30000);
  await app.driver.actions().sendKeys(Key.ENTER).perform(); // to the slide list
  await app.driver.actions().sendKeys(Key.ENTER).perform(); // its first slide live
}

// Steps back and forth through the long song; `frameAfter(i)` answers the epoch time of
// the frame that showed step i.
async function steps(app, frameAfter) {
  const times = [];
  for (let i = 0; i < STEPS; i++) {
    await app.driver.actions().sendKeys(i % 40 < 20 ? Key.ARROW_RIGHT : Key.ARROW_LEFT).perform();
    const key = await app.script('return window.__bench.keys[window.__bench.keys.length - 1]');
    times.push((await frameAfter(i)) - key);
  }
  return times;
}

const lastFrameAfter = (app, i, what) => waitFor(what, () => app.script(`
  const b = window.__bench;
  return b.frames.length > ${i} && !b.pending ? b.frames[b.frames.length - 1] : null;`), 30000, 10);

async function benchStepStream(app) {
  const main = await app.driver.getWindowHandle();
  await app.api('openStreamWindow');
  const stream = await switchToLabel(app, 'out-stream');
  await app.driver.switchTo().window(main);
  await loadLongSong(app);
  await app.driver.switchTo().window(stream);
  await waitFor('a slide on the stream window', () => app.script(
    "return document.querySelectorAll('.layer-lyrics .line').length > 0"), 10000);
  await app.driver.switchTo().window(main);
  await app.script(PROBE, '#songs-body');
  const { keys, frames } = await stepOnStream(app, {
    main, stream, steps: STEPS, keyOf: (i) => (i % 40 < 20 ? Key.ARROW_RIGHT : Key.ARROW_LEFT),
  });
  if (frames.length !== keys.length) throw new Error(`${keys.length} keys but ${frames.length} frames`);
  return keys.map((key, i) => frames[i] - key);
}

// The control window's own Live preview: the same output state and renderer, without
// the hop to the stream window's process.
async function benchStepPreview(app) {
  const loaded = await app.script("return document.getElementById('slides-title').textContent === 'Forty stanzas'");
  if (!loaded) await loadLongSong(app);
  await app.script(PROBE, '#panes .live-monitor');
  return steps(app, (i) => lastFrameAfter(app, i, 'the live preview repainted'));
}

try {
  const words = vocabulary();
  const db = library(words);
  const app = await launch({ prepare: (dir) => fs.copyFileSync(db, path.join(dir, 'songs.db')) });
  try {
    const { times: search, commands } = await benchSearch(app, words);
    console.log(`keystroke -> song list painted (${SONGS} songs, ${search.length} keys): `
      + `median ${median(search).toFixed(1)} ms, p90 ${percentile(search, 0.9).toFixed(1)} ms`);
    if (Array.isArray(commands)) {
      console.log(`  of which the search_songs round trip alone (same queries): `
        + `median ${median(commands).toFixed(1)} ms, p90 ${percentile(commands, 0.9).toFixed(1)} ms`);
    }
    const report = (what, xs) => console.log(`slide step -> ${what} (${xs.length} steps): `
      + `median ${median(xs).toFixed(1)} ms, p90 ${percentile(xs, 0.9).toFixed(1)} ms`);
    const main = await app.driver.getWindowHandle();
    try {
      report('stream window painted', await benchStepStream(app));
    } catch (error) {
      console.log(`slide step -> stream window painted: not measured (${error.message.split('\n')[0]})`);
      await app.driver.switchTo().window(main);
      report('live preview painted in the control window', await benchStepPreview(app));
    }
  } finally {
    await app.stop();
  }
} finally {
  await stopAll();
}
