// A crashed web process is replaced and the page loaded again. WebDriver ends
// its session when a page crashes, so this runs the program on its own.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { runProgram, stopAll } from './harness.js';
import { sleep, waitFor } from './support.js';

after(stopAll);

// The program restarts its web process in its own time.
const PROCESS_MS = 20000;

const webProcesses = (run) => run.pids().filter((pid) => {
  try { return fs.readFileSync(`/proc/${pid}/comm`, 'utf8').startsWith('WebKitWebProces'); } catch { return false; }
});

test('a crashed web process gets its page back', async () => {
  const run = await runProgram();
  try {
    // the page's web process exists once the page has loaded and logged its start
    await waitFor('the page', () => webProcesses(run).length > 0 && run.programLog().includes('started'), PROCESS_MS);
    await sleep(1000);
    const before = webProcesses(run);
    for (const pid of before) process.kill(pid, 'SIGKILL');
    await waitFor('the crash in the log', () => run.programLog().includes('the web page of window main crashed; reloading it'), PROCESS_MS);
    await waitFor('a new web process', () => webProcesses(run).some((p) => !before.includes(p)), PROCESS_MS);

    // A second crash right after the reload: the page still comes back, after a pause.
    await sleep(1000);
    const second = webProcesses(run);
    for (const pid of second) process.kill(pid, 'SIGKILL');
    await waitFor('the second reload', () => webProcesses(run).some((p) => !second.includes(p) && !before.includes(p)), PROCESS_MS);
    assert.equal(run.child.exitCode, null, 'the program is still running');
  } finally {
    await run.stop();
  }
});
