// The library of the scripted song benchmarks: 50,000 songs shaped like the songs
// benchmark's (20,000 made-up words with Zipf-like frequencies, 4 to 7 stanzas of 4
// lines with chords, en/ml/ta) and one long song, "Forty stanzas". Built once per
// machine with the program's own seed builder and kept in the temporary folder.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { binary } from '../../tests/e2e/harness.js';

export const SONGS = 50000;
const VOCABULARY = 20000;

// A small seeded generator, so every run builds the same library.
export function rng(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export function vocabulary() {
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

// The path of the library file.
export function library(words = vocabulary()) {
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
