// What /proc tells of a process: when it started, its name, its memory.
import fs from 'node:fs';

const CLK_TCK = 100; // Linux user HZ

/** Epoch milliseconds at which a process started (10 ms resolution). */
export function startEpochMs(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  const startTicks = Number(fields[19]);
  const uptime = Number(fs.readFileSync('/proc/uptime', 'utf8').split(' ')[0]);
  const bootEpochMs = Date.now() - uptime * 1000;
  return bootEpochMs + (startTicks / CLK_TCK) * 1000;
}

export function comm(pid) {
  try { return fs.readFileSync(`/proc/${pid}/comm`, 'utf8').trim(); } catch { return ''; }
}

/** Resident and proportional set sizes in KiB (0 for a process that is gone). */
export function memoryKb(pid) {
  const out = { rss: 0, pss: 0 };
  try {
    for (const line of fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').split('\n')) {
      const m = /^(Rss|Pss):\s+(\d+)/.exec(line);
      if (m) out[m[1].toLowerCase()] = Number(m[2]);
    }
  } catch { /* gone */ }
  return out;
}
