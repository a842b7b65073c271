// The processes of a run and their memory: anonymous memory (smaps_rollup "Anonymous":
// the process's own heap, not the shared libraries and fonts that make PSS jump with
// others) and PSS (what the process costs the machine, its share of shared pages included).
import fs from 'node:fs';
import { pidsWithDataHome } from '../../tests/e2e/harness.js';

export const MiB = 1024 * 1024;

const rollupField = (pid, field) => {
  const text = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
  return Number(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(text)[1]) * 1024;
};

/** Anonymous memory of the process in bytes. */
export const anonymousOf = (pid) => rollupField(pid, 'Anonymous');

/** Proportional set size of the process in bytes. */
export const pssOf = (pid) => rollupField(pid, 'Pss');

const commOf = (pid) => {
  try {
    return fs.readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  } catch {
    return '';
  }
};

export const webProcesses = (app) => pidsWithDataHome(app.dataHome).filter((pid) => commOf(pid).startsWith('WebKitWebProces'));

/** The program and the engine's processes it started (web, network); not WebKitWebDriver. */
export const programProcesses = (app) => pidsWithDataHome(app.dataHome).filter((pid) => {
  const comm = commOf(pid);
  return comm !== '' && !comm.startsWith('WebKitWebDrive');
});

/** The program's own process. */
export const programProcess = (app) => pidsWithDataHome(app.dataHome).find((pid) => commOf(pid) === 'vesperlumen');

// Page-side script text defining slideLines(s): four distinct lines for slide s, the same
// in every memory run.
export const SLIDE_TEXT = `
  const syllables = ['ka', 'lo', 'mi', 'ren', 'sa', 'tu', 'vel', 'ori', 'an', 'ul', 'pe', 'dra'];
  const word = (n) => {
    let w = '';
    do { w += syllables[n % syllables.length]; n = Math.floor(n / syllables.length); } while (n > 0);
    return w;
  };
  const line = (slide, i) => Array.from({ length: 6 }, (_, k) => word(slide * 31 + i * 7 + k * 977)).join(' ');
  const slideLines = (s) => [0, 1, 2, 3].map((i) => line(s, i) + ' ' + s);`;

/** PSS and anonymous memory in bytes by what is mapped (a file, [heap], memfd:..., "" for plain anonymous memory). */
export function mappingsOf(pid) {
  const byName = new Map();
  let current = null;
  for (const line of fs.readFileSync(`/proc/${pid}/smaps`, 'utf8').split('\n')) {
    const head = /^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$/.exec(line);
    if (head) {
      const name = head[1].replace(/ \(deleted\)$/, '');
      if (!byName.has(name)) byName.set(name, { pss: 0, anonymous: 0 });
      current = byName.get(name);
      continue;
    }
    const field = /^(Pss|Anonymous):\s+(\d+) kB/.exec(line);
    if (field && current) current[field[1] === 'Pss' ? 'pss' : 'anonymous'] += Number(field[2]) * 1024;
  }
  return byName;
}

/** The mappings whose PSS changed most between two readings of mappingsOf, as text lines. */
export function mappingChanges(before, after, count = 6) {
  const names = new Set([...before.keys(), ...after.keys()]);
  const zero = { pss: 0, anonymous: 0 };
  return [...names].map((name) => {
    const a = before.get(name) ?? zero, b = after.get(name) ?? zero;
    return { name: name || '[anonymous]', pss: b.pss - a.pss, anonymous: b.anonymous - a.anonymous };
  }).sort((x, y) => Math.abs(y.pss) - Math.abs(x.pss)).slice(0, count)
    .map((c) => `  ${(c.pss / MiB).toFixed(1).padStart(6)} MiB PSS, ${(c.anonymous / MiB).toFixed(1).padStart(6)} MiB anonymous: ${c.name}`);
}
