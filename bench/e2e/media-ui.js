// Scripted timings of the media library in the real program:
//   grid    the Media tab shown as a grid of 5,000 pictures: from the tab's click to the end
//           of the first frame drawn after it, and from a scroll to the end of the grid to
//           the end of the frame that shows its last cards
//   import  20 pictures of 24 megapixels imported through the page (copy, decode check,
//           thumbnail): time per file, and the web process's peak resident memory
// Run: node bench/e2e/media-ui.js [rounds] [grid|import]   (VL_BINARY picks another build)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launch, pidsWithDataHome, stopAll } from '../../tests/e2e/harness.js';
import { waitFor } from '../../tests/e2e/support.js';
import { summary } from '../stats.mjs';

const ROUNDS = Number(process.argv[2] || 10);
const ONLY = process.argv[3] ?? null;
const RECORDS = 5000;
const BIG = 20;

// Runs `action` in the page and answers the milliseconds from it to the end of the next frame.
const frameAfter = (app, action) => app.driver.executeAsyncScript(`
  const done = arguments[arguments.length - 1];
  const t0 = performance.now();
  ${action}
  requestAnimationFrame(() => setTimeout(() => done(performance.now() - t0), 0));`);

function peakKb(pid) {
  try {
    const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
    return Number(/VmHWM:\s+(\d+)/.exec(status)?.[1] ?? 0);
  } catch {
    return 0;
  }
}

// The web processes of the run: children of the program named WebKitWebProcess.
function webProcesses(dataHome) {
  const out = [];
  for (const pid of pidsWithDataHome(dataHome)) {
    try {
      // The kernel keeps 15 characters of the name: "WebKitWebProces".
      if (fs.readFileSync(`/proc/${pid}/comm`, 'utf8').trim().startsWith('WebKitWebProc')) out.push(pid);
    } catch {
      // gone
    }
  }
  return out;
}

async function benchGrid(dir) {
  const tiny = path.join(dir, 'tiny.png');
  execFileSync('convert', ['-size', '64x36', 'gradient:#336699-#993366', tiny]);
  const paths = [];
  for (let i = 0; i < RECORDS; i++) {
    const p = path.join(dir, `Picture ${String(i).padStart(4, '0')}.png`);
    fs.linkSync(tiny, p);
    paths.push(p);
  }
  let app = await launch({ keepDataHome: true });
  const { dataHome } = app;
  await app.driver.manage().setTimeouts({ script: 600000 }); // the imports take long on a loaded machine
  for (let i = 0; i < paths.length; i += 500) await app.call('import_media_paths', { paths: paths.slice(i, i + 500) });
  await app.script("localStorage.setItem('mediaView', 'grid'); localStorage.setItem('mediaTab', 'all');");
  await app.stop();

  app = await launch({ dataHome });
  try {
    await waitFor('the library', () => app.script(
      "return document.querySelector('#media-tabs-slot .tab .tab-count')?.textContent === '5000'"), 60000);
    const paint = [];
    const scroll = [];
    for (let round = 0; round < ROUNDS; round++) {
      await app.script("document.getElementById('tab-songs').click()");
      await new Promise((r) => setTimeout(r, 200));
      paint.push(await frameAfter(app, "document.getElementById('tab-media').click()"));
      await new Promise((r) => setTimeout(r, 200));
      scroll.push(await frameAfter(app, "const g = document.querySelector('#media-list-body > .grid'); g.scrollTop = g.scrollHeight;"));
      const last = await app.script(`const g = document.querySelector('#media-list-body > .grid');
        const r = document.getElementById(g.id + '-${RECORDS - 1}').getBoundingClientRect(), b = g.getBoundingClientRect();
        return r.bottom <= b.bottom + 1 && r.top >= b.top`);
      if (!last) throw new Error('the last card is not in view after the scroll');
    }
    return { paint: summary(paint), scroll: summary(scroll) };
  } finally {
    await app.stop();
  }
}

async function benchImport(dir) {
  const big = path.join(dir, 'big.jpg');
  execFileSync('convert', ['-size', '6000x4000', 'plasma:', '-quality', '90', big], { timeout: 300000 });
  const paths = [];
  for (let i = 0; i < BIG; i++) {
    const p = path.join(dir, `Photo ${i}.jpg`);
    fs.linkSync(big, p);
    paths.push(p);
  }
  const app = await launch();
  try {
    await waitFor('the Media tab', () => app.script("return !!document.querySelector('#media-list-body > .listbox')"), 30000);
    const pids = webProcesses(app.dataHome);
    const before = Math.max(0, ...pids.map(peakKb));
    let peak = before;
    const sampler = setInterval(() => { peak = Math.max(peak, ...webProcesses(app.dataHome).map(peakKb)); }, 100);
    await app.driver.manage().setTimeouts({ script: 600000 });
    const result = await app.driver.executeAsyncScript(`
      const [paths, done] = arguments;
      import('app://localhost/js/media.js').then(async (media) => {
        const notes = [];
        const store = { get: () => ({}), set: () => {} };
        const t0 = performance.now();
        const kept = await media.importFromPaths(paths, store, (n) => notes.push(n));
        done({ ms: performance.now() - t0, kept: kept.length, notes });
      }, (e) => done({ error: String(e) }));`, paths);
    clearInterval(sampler);
    peak = Math.max(peak, ...webProcesses(app.dataHome).map(peakKb));
    if (result.error || result.kept !== BIG) throw new Error(`import failed: ${JSON.stringify(result)}`);
    return { perFileMs: +(result.ms / BIG).toFixed(1), totalMs: Math.round(result.ms), webPeakMiB: Math.round(peak / 1024), webPeakBeforeMiB: Math.round(before / 1024) };
  } finally {
    await app.stop();
  }
}

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vl-media-bench-'));
try {
  if (ONLY !== 'import') {
    const grid = await benchGrid(fs.mkdtempSync(path.join(dir, 'grid-')));
    console.log(JSON.stringify({ grid, target: 'under 100 ms each' }));
  }
  if (ONLY !== 'grid') {
    const imported = await benchImport(fs.mkdtempSync(path.join(dir, 'import-')));
    console.log(JSON.stringify({ import: imported, target: 'under 400 ms per picture' }));
  }
} finally {
  await stopAll();
  fs.rmSync(dir, { recursive: true, force: true });
}
