// X servers for the tests. Each one picks a free display number itself
// (-displayfd), so that runs side by side never race for the same one; a
// window manager on top counts as started once it manages the screen.
import { execFileSync, spawn } from 'node:child_process';
import { patience, waitFor } from './support.js';

/**
 * Starts `program` (Xvfb, Xorg) with `args` in a process group of its own on a
 * display it finds free. Resolves with { name: ':N', child } once it accepts clients.
 */
export function startXServer(program, args, timeoutMs = 15000) {
  const child = spawn(program, [...args, '-displayfd', '3'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe'], detached: true });
  return new Promise((resolve, reject) => {
    let settled = false;
    let text = '';
    const settle = (error, value) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      child.stdio[3].destroy();
      if (!error) {
        resolve(value);
        return;
      }
      try { process.kill(-child.pid, 'SIGKILL'); } catch { /* gone */ }
      reject(error);
    };
    const timer = setTimeout(() => settle(new Error(`${program} took no display in ${patience(timeoutMs)} ms`)), patience(timeoutMs));
    child.on('error', (e) => settle(e));
    child.on('exit', (code, signal) => settle(new Error(`${program} ended (${code ?? signal}) before it took a display`)));
    child.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) settle(null, { name: `:${text.trim()}`, child });
    });
  });
}

/** Starts openbox on the display; resolves with its process once it manages the screen. */
export async function startWindowManager(name) {
  const env = { ...process.env, DISPLAY: name };
  const wm = spawn('openbox', ['--sm-disable'], { stdio: 'ignore', detached: true, env });
  wm.on('error', () => {}); // reported by the wait below
  try {
    // openbox owns the WM selection once it manages the screen
    await waitFor('openbox', () => {
      try {
        return execFileSync('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env, stdio: ['ignore', 'pipe', 'ignore'] })
          .toString().includes('window id');
      } catch { return false; }
    }, 10000, 100);
    return wm;
  } catch (e) {
    try { process.kill(-wm.pid, 'SIGKILL'); } catch { /* gone */ }
    throw e;
  }
}
