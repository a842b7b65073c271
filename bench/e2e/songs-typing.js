// Typing into the Songs tab's search box on the 50,000-song library, timed on the
// screen with real key presses (X test extension) by build/screen_latency:
//   floor   a key -> its letter painted on a blank 1920x1080 window of the same web
//           engine: what no page can beat, measured in the same run
//   key     a key in the search box -> the song list (or its count) changed on the screen
//   typing  a word typed at 8 letters a second -> the list's last change after the last
//           key, and whether that list is the answer to the whole word
//   page    the page's own share: the JSON text of a 10,000-row answer parsed, put into a
//           windowed list like the Songs tab's, and painted
// Run: node bench/e2e/songs-typing.js [keys] [words typed]   (VL_BINARY picks another build)
import fs from 'node:fs';
import path from 'node:path';
import { ensureDisplay, launch, stopAll } from '../../tests/e2e/harness.js';
import { waitFor } from '../../tests/e2e/output-support.js';
import { summary } from '../stats.mjs';
import { rectOf, screenLatency, screenOf } from './glass.js';
import { library, rng, vocabulary } from './song-library.js';

const KEYS = Number(process.argv[2] || 60);
const TYPED = Number(process.argv[3] || 10);

const countText = (app) => app.script("return document.getElementById('songs-count').textContent");

async function clearSearch(app) {
  await app.script("const b = document.getElementById('search'); b.value = ''; b.dispatchEvent(new Event('input'));");
  await waitFor('the whole list again', async () => (await countText(app)) === '10000', 30000, 20);
  await new Promise((r) => setTimeout(r, 400)); // painted and still
}

// The screen rectangle of the song list and its count, and of the search box.
async function regions(app) {
  const id = app.x11('xdotool', ['getactivewindow']).trim();
  const screen = await screenOf(app, id);
  const list = await rectOf(app, '#songs-body');
  const count = await rectOf(app, '#songs-count');
  const box = await rectOf(app, '#search');
  return {
    window: id,
    // The count beside "Songs" and the rows: the search box, with its caret, is left out.
    list: `${screen.area(list)};${screen.area({ ...count, w: 60 })}`,
    box: screen.point(box.x + box.w / 2, box.y + box.h / 2).split(','),
  };
}

async function benchKeys(app, display, area, words) {
  const next = rng(3);
  const times = [];
  let unchanged = 0;
  while (times.length < KEYS) {
    const word = words[Math.floor(next() * next() * 2000)].slice(0, 5);
    await clearSearch(app);
    const { times: t } = screenLatency(display, ['keys', area.list, '300', ...word.split('')]);
    for (const ms of t) {
      if (ms < 0) unchanged++;
      else times.push(ms);
    }
  }
  return { times: times.slice(0, KEYS), unchanged };
}

async function benchTyping(app, display, area, words) {
  const next = rng(5);
  const results = [];
  for (let i = 0; i < TYPED; i++) {
    const word = words[Math.floor(next() * 3000)].slice(0, 8);
    await clearSearch(app);
    const run = screenLatency(display, ['type', area.list, '125', word]);
    // The list on the screen must be the answer to the whole word.
    const [count, titles] = await app.script(`return [document.getElementById('songs-count').textContent,
      [...document.querySelectorAll('#songs-body .row')].slice(0, 10).map((r) => r.textContent)]`);
    const want = await app.api('searchSongs', word, null);
    const correct = count === String(want.length)
      && titles.every((title, n) => title === want[n].title);
    results.push({ word, afterLastKey: run.last_key_to_last_change, changes: run.changes.length, correct });
  }
  return results;
}

// The page's own share, measured in the page on the answer to one letter.
function benchPage(app) {
  return app.driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    (async () => {
      const api = await import('app://localhost/js/api.js');
      const { createListbox } = await import('app://localhost/js/components/listbox.js');
      const { el } = await import('app://localhost/js/components/form.js');
      const text = JSON.stringify(await api.searchSongs('k', null));
      const body = document.getElementById('songs-body').getBoundingClientRect();
      const host = document.createElement('div');
      Object.assign(host.style, { position: 'fixed', left: body.left + 'px', top: body.top + 'px',
        width: body.width + 'px', height: body.height + 'px', display: 'flex', background: 'white', zIndex: 10 });
      document.body.append(host);
      const list = createListbox({ label: 'Bench', rowHeight: 30, getLabel: (h) => h.title, renderRow: (row, hit) => {
        const inner = el('span', 'song-row');
        const title = el('span', 'song-title', hit.title);
        title.lang = hit.lang;
        inner.append(title);
        row.append(inner);
      } });
      host.append(list.el);
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      const parse = [], work = [], total = [];
      for (let i = 0; i < 30; i++) {
        list.setItems([]);
        await frame();
        const t0 = performance.now();
        const hits = JSON.parse(text);
        parse.push(performance.now() - t0);
        list.setItems(hits);
        work.push(performance.now() - t0);
        await frame();
        total.push(performance.now() - t0);
      }
      host.remove();
      return { rows: JSON.parse(text).length, bytes: text.length, parse, work, total };
    })().then(done, (e) => done({ error: String(e) }));`);
}

function row(what, s, note = '') {
  console.log(`| ${what} | ${s.n} | ${s.median} | ${s.p95} | ${s.max} | ${note} |`);
}

try {
  const words = vocabulary();
  const db = library(words);
  const display = await ensureDisplay();
  const floor = screenLatency(display, ['floor', String(Math.min(KEYS, 40))]).times.filter((t) => t >= 0);
  const app = await launch({ prepare: (dir) => fs.copyFileSync(db, path.join(dir, 'songs.db')) });
  try {
    await waitFor('the Songs tab', async () => {
      await app.script("document.getElementById('tab-songs').click()");
      return app.script("return document.getElementById('tab-songs').getAttribute('aria-selected') === 'true'");
    }, 30000);
    await waitFor('the first song list', async () => (await countText(app)) === '10000', 120000);
    const area = await regions(app);
    app.x11('xdotool', ['windowactivate', '--sync', area.window]);
    app.x11('xdotool', ['mousemove', '--sync', String(area.box[0]), String(area.box[1]), 'click', '1']);
    await waitFor('the search box focused', () => app.script(
      "return document.activeElement === document.getElementById('search')"), 5000);

    const keys = await benchKeys(app, display, area, words);
    const typed = await benchTyping(app, display, area, words);
    const page = await benchPage(app);

    const f = summary(floor);
    const k = summary(keys.times);
    const t = summary(typed.map((r) => r.afterLastKey));
    console.log('| measured | n | median ms | p95 ms | max ms | |');
    console.log('|---|---|---|---|---|---|');
    row('engine floor: key -> letter on a blank full-HD window', f);
    row('key -> song list changed on the screen', k,
      `${(k.median / f.median).toFixed(2)}x the floor; ${keys.unchanged} keys left the list as it was`);
    row('8 letters a second: last key -> final list on the screen', t,
      `${typed.filter((r) => r.correct).length}/${typed.length} final lists were the answer to the whole word`);
    if (page.error) console.log(`page share: not measured (${page.error})`);
    else {
      row(`page: parse ${page.rows} rows (${page.bytes} bytes of JSON)`, summary(page.parse));
      row('page: parse and fill the windowed list', summary(page.work));
      row('page: parse, fill and the next frame painted', summary(page.total));
    }
  } finally {
    await app.stop();
  }
} finally {
  await stopAll();
}
