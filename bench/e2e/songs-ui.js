// Scripted timings of the Songs tab in the real program:
//   search  a keystroke in the search box -> the song list repainted with its answer, on a
//           library of 50,000 songs shaped like the songs benchmark's (20,000 made-up words
//           with Zipf-like frequencies, 4 to 7 stanzas of 4 lines with chords, en/ml/ta)
//   step    Right Arrow in the control window -> the next slide painted in the stream window
// Times run from the key event's own time stamp in the page to the frame after the change,
// so the WebDriver round trip is not counted.
// Run: node bench/e2e/songs-ui.js [keystrokes] [steps]   (VL_BINARY picks another build)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Key } from 'selenium-webdriver';
import { binary, launch, stopAll } from '../../tests/e2e/harness.js';
import { switchToLabel, waitFor } from '../../tests/e2e/output-support.js';

const KEYSTROKES = Number(process.argv[2] || 60);
const STEPS = Number(process.argv[3] || 60);
const SONGS = 50000;
const VOCABULARY = 20000;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];

// A small seeded generator, so every run builds the same library.
function rng(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function vocabulary() {
  const syll = ['ka', 'lo', 'mi', 'ra', 'te', 'su', 'no', 'vi', 'da', 'pe', 'ri', 'an', 'el', 'or', 'un', 'sha'];
  const next = rng(7);
  const words = [];
  for (let i = 0; i < VOCABULARY; i++) {
    let w = syll[Math.floor(next() * 16)];
    for (let n = i; n > 0 || w.length < 4; n = Math.floor(n / 16)) w += syll[n % 16];
    words.push(w);
  }
  return words;
}

const CHORDS = ['G', 'C', 'D', 'Em', 'Am', 'F#m', 'Bb', 'D/F#', 'Cmaj7', 'Asus4'];

// Zipf-like pick: word i with weight 1/(i+1).
function zipf(next) {
  const cumulative = new Float64Array(VOCABULARY);
  let total = 0;
  for (let i = 0; i < VOCABULARY; i++) cumulative[i] = (total += 1 / (i + 1));
  return () => {
    const x = next() * total;
    let lo = 0;
    let hi = VOCABULARY - 1;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (cumulative[mid] < x) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  };
}

// The library, built once per machine with the program's own seed builder and kept in
// the temporary folder for later runs.
function library(words) {
  const out = path.join(os.tmpdir(), `vl-bench-songs-${SONGS}-v1.db`);
  if (fs.existsSync(out)) return out;
  const seedTool = path.join(path.dirname(binary), 'seed_songs');
  if (!fs.existsSync(seedTool)) throw new Error(`${seedTool} does not exist: build the seed_songs target`);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vl-bench-song-files-'));
  try {
    const next = rng(11);
    const pick = zipf(next);
    const langs = ['en', 'ml', 'ta'];
    // The last one is the long song that the step timing walks through.
    for (let i = 0; i <= SONGS; i++) {
      const long = i === SONGS;
      const title = long ? 'Forty stanzas' : `${words[Math.floor(next() * VOCABULARY)]} ${words[Math.floor(next() * VOCABULARY)]}`;
      const stanzas = [];
      const count = long ? 40 : 4 + Math.floor(next() * 4);
      for (let s = 0; s < count; s++) {
        const lines = [s % 3 === 1 ? '#Chorus' : `#Verse ${(s % 9) + 1}`];
        for (let l = 0; l < 4; l++) {
          const line = [];
          for (let w = 0; w < 6; w++) {
            const chord = w % 3 === 0 ? `[${CHORDS[Math.floor(next() * CHORDS.length)]}]` : '';
            line.push(chord + words[pick()]);
          }
          lines.push(line.join(' '));
        }
        stanzas.push(lines.join('\n'));
      }
      const text = `title: ${title}\nlang: ${langs[i % 3]}\nkey: G\n---\n${stanzas.join('\n\n')}\n`;
      fs.writeFileSync(path.join(dir, `${String(i).padStart(5, '0')}.song`), text);
    }
    execFileSync(seedTool, [dir, `${out}.part`], { stdio: 'inherit' });
    fs.renameSync(`${out}.part`, out);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
  return out;
}

// Page-side probe: key event time stamps of the control window, and the frame after each
// change of the song list (Songs tab) or of a stage (stream window), as epoch milliseconds.
const PROBE = `
  const [selector] = arguments;
  window.__bench = { keys: [], frames: [] };
  const epoch = (t) => performance.timeOrigin + t;
  document.addEventListener('keydown', (e) => window.__bench.keys.push(epoch(e.timeStamp)), true);
  const target = document.querySelector(selector);
  new MutationObserver(() => {
    if (window.__bench.pending) return;
    window.__bench.pending = true;
    requestAnimationFrame(() => requestAnimationFrame(() => {
      window.__bench.pending = false;
      window.__bench.frames.push(epoch(performance.now()));
    }));
  }).observe(target, { childList: true, subtree: true, characterData: true });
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
  while (times.length < KEYSTROKES) {
    // Common and rarer words alike, typed a letter at a time.
    const word = words[Math.floor(next() * next() * 2000)].slice(0, 5);
    await app.script("const b = document.getElementById('search'); b.value = ''; b.dispatchEvent(new Event('input'));");
    await waitFor('the cleared list', () => app.script(
      "return document.getElementById('songs-count').textContent === '10000'"), 30000, 20);
    await new Promise((r) => setTimeout(r, 100));
    for (const ch of word) {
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
  return times;
}

async function benchStep(app) {
  const main = await app.driver.getWindowHandle();
  await app.api('openStreamWindow');
  const stream = await switchToLabel(app, 'out-stream');
  await app.driver.switchTo().window(main);
  // A long song, its first slide live.
  await app.script("const b = document.getElementById('search'); b.value = 'Forty stanzas'; b.dispatchEvent(new Event('input'));");
  await waitFor('the long song listed', () => app.script(
    "return document.querySelector('#songs-body .row')?.textContent === 'Forty stanzas'"), 30000);
  await app.driver.findElement({ css: '#songs-body .row' }).click();
  await waitFor('the long song loaded', () => app.script(
    "return document.getElementById('slides-title').textContent === 'Forty stanzas'"), 30000);
  await app.driver.actions().sendKeys(Key.ENTER).perform();
  await app.driver.actions().sendKeys(Key.ENTER).perform();
  await app.driver.switchTo().window(stream);
  await waitFor('a slide on the stream window', () => app.script(
    "return document.querySelectorAll('.layer-lyrics .line').length > 0"), 30000);
  await app.script(PROBE, 'body');
  await app.driver.switchTo().window(main);
  await app.script(PROBE, '#songs-body');

  const times = [];
  for (let i = 0; i < STEPS; i++) {
    await app.driver.actions().sendKeys(i % 40 < 20 ? Key.ARROW_RIGHT : Key.ARROW_LEFT).perform();
    const key = await app.script('return window.__bench.keys[window.__bench.keys.length - 1]');
    await app.driver.switchTo().window(stream);
    const frame = await waitFor('the stream window repainted', () => app.script(`
      const b = window.__bench;
      return b.frames.length > ${i} && !b.pending ? b.frames[b.frames.length - 1] : null;`), 30000, 10);
    times.push(frame - key);
    await app.driver.switchTo().window(main);
  }
  return times;
}

try {
  const words = vocabulary();
  const db = library(words);
  const app = await launch({ prepare: (dir) => fs.copyFileSync(db, path.join(dir, 'songs.db')) });
  try {
    const search = await benchSearch(app, words);
    console.log(`keystroke -> song list painted (${SONGS} songs, ${search.length} keys): `
      + `median ${median(search).toFixed(1)} ms, p90 ${percentile(search, 0.9).toFixed(1)} ms`);
    let step;
    try {
      step = await benchStep(app);
    } catch (error) {
      console.log(`slide step -> stream window painted: not measured (${error.message.split('\n')[0]})`);
    }
    if (step) console.log(`slide step -> stream window painted (${step.length} steps): `
      + `median ${median(step).toFixed(1)} ms, p90 ${percentile(step, 0.9).toFixed(1)} ms`);
  } finally {
    await app.stop();
  }
} finally {
  await stopAll();
}
