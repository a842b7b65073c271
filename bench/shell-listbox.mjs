// Scripted timings of the windowed list in the real program: 10,000 rows of 30 px
//   1. time to first paint: from setItems to the frame that shows the rows;
//   2. scroll to the end: from the End key to the frame that shows the last row.
// Run: node bench/shell-listbox.mjs [iterations]   (VL_BINARY names the program)
import { launch, stopAll } from '../tests/e2e/harness.js';
import { summary } from './stats.mjs';

const iterations = Number(process.argv[2]) || 30;

// Runs in the page: one list in a fixed box over the window, timed to just after the
// paint of the next frame (a task queued from the animation frame runs after its paint).
const ROUND = `
  const [count, done] = arguments;
  const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  import('app://localhost/js/components/listbox.js').then(async ({ createListbox }) => {
    const host = document.createElement('div');
    host.style.cssText = 'position:fixed;left:0;top:0;width:400px;height:700px;display:flex;z-index:9999';
    document.body.append(host);
    const list = createListbox({
      label: 'Bench', rowHeight: 30, getLabel: (item) => item.title,
      renderRow: (row, item) => { row.textContent = item.title; },
    });
    list.el.style.flex = '1';
    host.append(list.el);
    const items = Array.from({ length: count }, (_, i) => ({ id: i, title: 'Song number ' + i }));
    await frame();
    let t0 = performance.now();
    list.setItems(items);
    const build = performance.now() - t0;
    await frame();
    const paint = performance.now() - t0;
    list.focus();
    t0 = performance.now();
    list.el.dispatchEvent(new KeyboardEvent('keydown', { key: 'End', bubbles: true, cancelable: true }));
    const jump = performance.now() - t0;
    await frame();
    const end = performance.now() - t0;
    const rows = list.el.querySelectorAll('.row').length;
    const last = document.getElementById(list.el.getAttribute('aria-activedescendant'));
    const shown = !!last && last.getBoundingClientRect().bottom <= list.el.getBoundingClientRect().bottom + 0.5;
    list.destroy();
    host.remove();
    done({ paint, build, end, jump, rows, shown, selected: list.selectedIndex });
  }, (e) => done({ error: String(e) }));`;

async function main() {
  const app = await launch();
  try {
    const paint = [];
    const end = [];
    const build = [];
    const jump = [];
    let rows = 0;
    for (let i = 0; i < iterations; i++) {
      const r = await app.driver.executeAsyncScript(ROUND, 10000);
      if (r.error) throw new Error(r.error);
      if (!r.shown || r.selected !== 9999) throw new Error(`the last row was not shown: ${JSON.stringify(r)}`);
      paint.push(r.paint);
      end.push(r.end);
      build.push(r.build);
      jump.push(r.jump);
      rows = Math.max(rows, r.rows);
    }
    console.log(JSON.stringify({
      rows: 10000,
      rowElementsAtMost: rows,
      firstPaintMs: summary(paint),
      scrollToEndMs: summary(end),
      setItemsScriptMs: summary(build),
      endKeyScriptMs: summary(jump),
      targetMs: 50,
    }, null, 2));
  } finally {
    await app.stop();
    await stopAll();
  }
}

main().catch((e) => {
  console.error(e);
  process.exitCode = 1;
});
