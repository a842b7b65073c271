// The web processes of a run and their anonymous memory (smaps_rollup "Anonymous": the
// process's own heap, not the shared libraries and fonts that make PSS jump with others).
import fs from 'node:fs';
import { pidsWithDataHome } from '../../tests/e2e/harness.js';

export const MiB = 1024 * 1024;

/** Anonymous memory of the process in bytes. */
export function anonymousOf(pid) {
  const text = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
  return Number(/^Anonymous:\s+(\d+) kB/m.exec(text)[1]) * 1024;
}

export const webProcesses = (app) => pidsWithDataHome(app.dataHome).filter((pid) => {
  try {
    return fs.readFileSync(`/proc/${pid}/comm`, 'utf8').trim().startsWith('WebKitWebProces');
  } catch {
    return false;
  }
});
