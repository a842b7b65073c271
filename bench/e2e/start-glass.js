// Start-up on the glass and idle memory, each beside a bare program of the same
// engine with blank windows, in the same run (rounds alternate the two):
//   start   process start -> the control window's page painted and then still for
//           1 s on the glass (build/screen_latency watch), beside a bare program's
//           blank 1920x1080 window (screen_latency blank 1)
//   page    in the memory rounds' control window: its navigation start -> the first
//           screen shown (the page's performance mark "first-screen"), a steadier
//           figure of the page's own part of the start
//   memory  PSS of every process of each after 5 s idle: the control window alone
//           and with the stream window, beside one and two blank windows, each in
//           its own web process (screen_latency blank 1, blank 2)
// The X screen is two 1920x1080 monitors; the windows open on the first.
// Run: node bench/e2e/start-glass.js [rounds]   (VL_BINARY picks another build)
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { ensureDisplay, launch, pidsWithDataHome, runProgram, stopAll } from '../../tests/e2e/harness.js';
import { waitFor } from '../../tests/e2e/support.js';
import { summary } from '../stats.mjs';
import { load, tool, twoMonitors } from './glass.js';
import { comm, memoryKb, startEpochMs } from './process-stats.js';

const ROUNDS = Number(process.argv[2] || 5);
// The page below the menu bar: the same on the blank window and the control window.
const AREA = '0,60,1920,1000';
const SETTLE_MS = 1000;
const IDLE_MS = 5000;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Starts the screen reader, then `start`; answers the reader's times once the area settled.
async function watchWhile(display, start) {
  const watcher = spawn(tool, ['watch', AREA, String(SETTLE_MS), '30000'], { env: { ...process.env, DISPLAY: display } });
  let out = '';
  watcher.stdout.on('data', (d) => { out += d; });
  await new Promise((resolve, reject) => {
    watcher.stderr.on('data', (d) => { if (String(d).includes('watching')) resolve(); });
    watcher.on('exit', () => reject(new Error('the screen reader stopped before watching')));
  });
  await start();
  await new Promise((r) => watcher.on('exit', r));
  return JSON.parse(out);
}

const pssMiB = (pids) => pids.reduce((sum, p) => sum + memoryKb(p).pss, 0) / 1024;

// A bare program of `windows` blank windows, found again by a data folder of its own.
async function blankProgram(display, windows) {
  const dataHome = fs.mkdtempSync(path.join(os.tmpdir(), 'vl-glass-blank-'));
  const child = spawn(tool, ['blank', String(windows)], {
    env: { ...process.env, DISPLAY: display, XDG_DATA_HOME: dataHome }, stdio: 'ignore', detached: true,
  });
  return {
    pid: child.pid,
    pids: () => pidsWithDataHome(dataHome),
    async stop() {
      try { process.kill(-child.pid, 'SIGTERM'); } catch { /* gone */ }
      await new Promise((r) => (child.exitCode !== null ? r() : child.on('exit', r)));
      fs.rmSync(dataHome, { recursive: true, force: true });
    },
  };
}

async function floorRound(display, r) {
  let bare;
  const seen = await watchWhile(display, async () => { bare = await blankProgram(display, 1); });
  r.floorFirst.push(seen.first - startEpochMs(bare.pid));
  r.floorStart.push(seen.settled - startEpochMs(bare.pid));
  await sleep(IDLE_MS);
  r.floorOne.push(pssMiB(bare.pids()));
  await bare.stop();
  const two = await blankProgram(display, 2);
  await sleep(IDLE_MS + 3000);
  r.floorTwo.push(pssMiB(two.pids()));
  await two.stop();
}

async function programRound(display, r) {
  let run;
  const seen = await watchWhile(display, async () => { run = await runProgram(); });
  r.first.push(seen.first - startEpochMs(run.child.pid));
  r.start.push(seen.settled - startEpochMs(run.child.pid));
  await run.stop();
  // Memory with the driver, which opens the stream window; its own process is left out.
  const app = await launch();
  try {
    const ours = () => pidsWithDataHome(app.dataHome).filter((p) => comm(p) !== 'WebKitWebDriver');
    r.page.push(await app.script("return performance.getEntriesByName('first-screen')[0]?.startTime ?? null"));
    await sleep(IDLE_MS);
    r.one.push(pssMiB(ours()));
    await app.api('openStreamWindow');
    await waitFor('the stream window', () => ours().filter((p) => comm(p).startsWith('WebKitWebProces')).length >= 2, 20000);
    await sleep(IDLE_MS);
    r.two.push(pssMiB(ours()));
  } finally {
    await app.stop();
  }
}

try {
  const display = await ensureDisplay({ width: 3840, height: 1080 });
  twoMonitors(display);
  const r = { floorFirst: [], first: [], floorStart: [], start: [], page: [], floorOne: [], one: [], floorTwo: [], two: [] };
  const loads = [];
  for (let round = 0; round < ROUNDS; round++) {
    loads.push(load());
    await floorRound(display, r);
    await programRound(display, r);
  }
  loads.push(load());
  const med = (xs) => summary(xs).median;
  const line = (what, program, floor, unit) => console.log(
    `| ${what} | ${med(program).toFixed(0)} ${unit} | ${med(floor).toFixed(0)} ${unit} | ${(med(program) / med(floor)).toFixed(2)} |`);
  console.log(`load average at each round: ${loads.join(' | ')}`);
  console.log('| median of each round | program | bare engine program | ratio |');
  console.log('|---|---|---|---|');
  line('start -> the first change on the glass', r.first, r.floorFirst, 'ms');
  line('start -> the page painted and still (glass)', r.start, r.floorStart, 'ms');
  line('idle PSS, control window / one blank window', r.one, r.floorOne, 'MiB');
  line('idle PSS, with the stream window / two blank windows', r.two, r.floorTwo, 'MiB');
  const page = r.page.filter(Number.isFinite); // none from a build without the mark
  if (page.length) console.log(`in the page, navigation start -> the first screen shown: ${med(page).toFixed(0)} ms`);
} finally {
  await stopAll();
}
