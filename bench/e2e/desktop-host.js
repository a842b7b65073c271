// Scripted measurement of the desktop host, on an empty profile each run:
//   start   process start -> the control page's load event (stands for its first paint)
//   memory  resident memory of the program and its web processes at idle (RSS and PSS)
//   bridge  round trip of get_app_version from the page through the bridge and back
//           (mean of a batch per run; the page clock is too coarse for single calls)
// Run: node bench/e2e/desktop-host.js [runs]   (VL_BINARY picks another build, as in the tests)
import { launch, pidsWithDataHome, stopAll } from '../../tests/e2e/harness.js';
import { comm, memoryKb, startEpochMs } from './process-stats.js';

const runs = Number(process.argv[2] || 5);

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const results = { start: [], rss: [], pss: [], bridge: [] };
try {
  for (let i = 0; i < runs; i++) {
    const app = await launch();
    try {
      const pids = pidsWithDataHome(app.dataHome).filter((p) => comm(p) !== 'WebKitWebDriver');
      const main = pids.find((p) => comm(p) === 'vesperlumen');
      // WebKitGTK reports no paint entries here, so the page's load event
      // (document complete, style sheets, fonts and module scripts done) stands
      // for the first paint, which follows it within a frame.
      const paint = await app.script(`
        const nav = performance.getEntriesByType('navigation')[0];
        return performance.timeOrigin + nav.loadEventEnd;`);
      results.start.push(paint - startEpochMs(main));

      await new Promise((r) => setTimeout(r, 5000));  // idle
      let rss = 0, pss = 0;
      const parts = [];
      for (const p of pidsWithDataHome(app.dataHome).filter((q) => comm(q) !== 'WebKitWebDriver')) {
        const m = memoryKb(p);
        rss += m.rss;
        pss += m.pss;
        parts.push(`${comm(p)} ${(m.pss / 1024).toFixed(0)}`);
      }
      results.parts = parts.join(', ');
      results.rss.push(rss / 1024);
      results.pss.push(pss / 1024);

      // The page clock is coarsened to whole milliseconds, so time a batch.
      const perCall = await app.driver.executeAsyncScript(`
        const done = arguments[0];
        (async () => {
          for (let i = 0; i < 50; i++) await window.vesperlumen.invoke('get_app_version');
          const n = 2000;
          const t = performance.now();
          for (let i = 0; i < n; i++) await window.vesperlumen.invoke('get_app_version');
          return (performance.now() - t) / n;
        })().then(done);`);
      results.bridge.push(perCall);
    } finally {
      await app.stop();
    }
  }
} finally {
  await stopAll();
}

const fmt = (xs, unit, digits = 0) => `median ${median(xs).toFixed(digits)} ${unit} (runs: ${xs.map((x) => x.toFixed(digits)).join(', ')})`;
console.log(`start to first paint: ${fmt(results.start, 'ms')}`);
console.log(`idle memory, program + web processes: RSS ${fmt(results.rss, 'MiB')}; PSS ${fmt(results.pss, 'MiB')}`);
console.log(`  PSS by process in the last run (MiB): ${results.parts}`);
console.log(`bridge round trip (get_app_version, mean of 2000 in a row): ${fmt(results.bridge, 'ms', 3)}`);
