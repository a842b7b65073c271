// The common controls in the real web engine: windowed list, grid, drop-down,
// dialogs, splitter, colour control. Each test builds its control in the page.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Key } from 'selenium-webdriver';
import { launch, stopAll } from './harness.js';
import { controlWindowToFront, keys as pressKeys, pageToScreen, waitFor } from './support.js';

let app;
before(async () => {
  app = await launch();
});
after(async () => {
  if (app) await app.stop();
  await stopAll();
});

const keys = (...sequence) => pressKeys(app, ...sequence);
// Runs an async body in the page with the components module namespace `c`.
function page(body, ...args) {
  return app.driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
    const args = Array.prototype.slice.call(arguments, 0, -1);
    Promise.all(['listbox', 'grid', 'select', 'modal', 'form', 'color-control', 'splitter', 'tabs']
      .map((n) => import('app://localhost/js/components/' + n + '.js')))
      .then((mods) => Object.assign({}, ...mods))
      .then(async (c) => { ${body} })
      .then((v) => done({ ok: v === undefined ? null : v }), (e) => done({ err: String(e && e.stack || e) }));`, ...args)
    .then((r) => {
      if ('err' in r) throw new Error(r.err);
      return r.ok;
    });
}
const cleanup = () => page(`document.querySelectorAll('.test-host, .modal-backdrop, .select-popup').forEach((n) => n.remove());`);

const HOST = `const host = document.createElement('div');
  host.className = 'test-host';
  host.style.cssText = 'position:fixed;left:20px;top:60px;width:320px;height:400px;display:flex;z-index:50;background:var(--panel)';
  document.body.append(host);`;

test('a windowed list of 10,000 rows keeps a few dozen rows; End shows the last one whole', async () => {
  await page(`${HOST}
    window.__events = [];
    const list = c.createListbox({ label: 'Big', rowHeight: 30, renderRow: (row, item) => { row.textContent = item; },
      onSelect: (item, i) => __events.push('select ' + i), onPick: (item, i) => __events.push('pick ' + i) });
    list.el.style.flex = '1';
    host.append(list.el);
    list.setItems(Array.from({ length: 10000 }, (_, i) => 'Row ' + i));
    list.focus();
    window.__list = list;`);
  assert.ok(await page('return __list.el.querySelectorAll(".row").length;') < 60);
  await keys(Key.END);
  const state = await page(`const l = __list;
    const row = document.getElementById(l.el.getAttribute('aria-activedescendant'));
    const r = row.getBoundingClientRect(), b = l.el.getBoundingClientRect();
    return [l.selectedIndex, row.textContent, r.top >= b.top && r.bottom <= b.bottom + 0.5, l.el.querySelectorAll('.row').length];`);
  assert.equal(state[0], 9999);
  assert.equal(state[1], 'Row 9999');
  assert.equal(state[2], true);
  assert.ok(state[3] < 60);
  // A click on the selected row is a pick again, but no new selection.
  await page('__events.length = 0;');
  const last = await app.driver.findElement({ css: '.test-host .row[aria-selected="true"]' });
  await last.click();
  assert.deepEqual(await page('return __events;'), ['pick 9999']);
  await keys(Key.ARROW_UP);
  assert.deepEqual(await page('return __events;'), ['pick 9999', 'select 9998', 'pick 9998']);
  await cleanup();
});

// The rows of the measured list in the page, and the rows that reach into its view.
const MEASURED_STATE = `const l = __list;
  const b = l.el.getBoundingClientRect();
  const rows = [...l.el.querySelectorAll('.row')];
  const indexes = rows.map((r) => Number(r.dataset.index));
  const inView = rows.map((r) => ({ index: Number(r.dataset.index), top: r.getBoundingClientRect().top - b.top,
    bottom: r.getBoundingClientRect().bottom - b.top })).filter((r) => r.bottom > 0 && r.top < b.height);
  const selected = l.el.querySelector('.row[aria-selected="true"]')?.getBoundingClientRect();
  return { count: rows.length, contiguous: indexes.every((x, i) => i === 0 || x === indexes[i - 1] + 1),
    inView, height: b.height, scrollTop: l.el.scrollTop, scrollMax: l.el.scrollHeight - l.el.clientHeight,
    selectedIndex: l.selectedIndex,
    selectedShown: !!selected && selected.top >= b.top - 0.5 && selected.bottom <= b.bottom + 0.5 };`;
const frame = 'await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));';

// The rows in view join up and fill the view from its top to its bottom (or to the last row).
function assertFilled(s, what) {
  assert.ok(s.inView.length > 0, `${what}: no row in view`);
  assert.ok(s.inView[0].top <= 0.5, `${what}: a gap above the first row in view (${s.inView[0].top})`);
  const end = s.inView[s.inView.length - 1];
  assert.ok(end.bottom >= s.height - 0.5 || end.index === 299, `${what}: a gap below row ${end.index}`);
  s.inView.forEach((r, i) => {
    if (i) assert.ok(Math.abs(r.top - s.inView[i - 1].bottom) < 1 && r.index === s.inView[i - 1].index + 1, `${what}: rows apart at ${r.index}`);
  });
}

test('a list of rows of any height draws those near its view; every row shows when scrolled to, and the view never jumps', async () => {
  // 300 rows of one to seven lines, so no one height fits them all.
  await page(`${HOST}
    const list = c.createListbox({ label: 'Tall', measuredRows: true, rowGuess: 40,
      renderRow: (row, item) => { row.style.display = 'block'; row.textContent = item; row.style.whiteSpace = 'pre-line'; } });
    list.el.style.flex = '1';
    host.append(list.el);
    list.setItems(Array.from({ length: 300 }, (_, i) => 'Row ' + i + '\\nline'.repeat(i % 7)));
    list.focus();
    window.__list = list;`);
  const state = () => page(MEASURED_STATE);
  const start = await state();
  assert.ok(start.count > 0 && start.count < 40 && start.contiguous, `rows in the page: ${start.count}`);
  assertFilled(start, 'at the top');
  // New rows in a list on screen: those beyond the view, which only a scroll
  // shows, are drawn once the first frame is.
  const drawn = await page(`__list.setItems(__list.items.slice()); ${frame} ${MEASURED_STATE}`);
  assert.ok(drawn.count > drawn.inView.length && drawn.contiguous, `rows beyond the view: ${drawn.count - drawn.inView.length}`);

  // Scrolled through by half a view at a time, every row is shown once.
  const seen = new Set(start.inView.map((r) => r.index));
  for (let step = 0; step < 400; step++) {
    const s = await page(`__list.el.scrollTop += __list.el.clientHeight / 2; ${frame} ${MEASURED_STATE}`);
    assertFilled(s, `scrolled to ${s.scrollTop}`);
    assert.ok(s.count < 60 && s.contiguous, `rows in the page: ${s.count}`);
    for (const r of s.inView) seen.add(r.index);
    if (s.scrollTop >= s.scrollMax - 0.5 && seen.has(299)) break;
  }
  assert.equal(seen.size, 300);

  // End shows the last row whole; a scroll up by a few pixels moves every row in view by as much.
  await keys(Key.HOME, Key.END);
  const end = await state();
  assert.deepEqual([end.selectedIndex, end.selectedShown], [299, true]);
  for (let step = 0; step < 30; step++) {
    const before = await state();
    const after = await page(`__list.el.scrollTop -= 97; ${frame} ${MEASURED_STATE}`);
    const moved = before.scrollTop - after.scrollTop;
    const row = after.inView.find((r) => r.index === before.inView[0].index);
    assert.ok(row && Math.abs(row.top - (before.inView[0].top + moved)) < 1,
      `row ${before.inView[0].index} was at ${before.inView[0].top}, moved by ${moved}, is at ${row?.top}`);
    assertFilled(after, `scrolled up to ${after.scrollTop}`);
  }

  // The arrows and a selection made far away show their row whole.
  await keys(Key.HOME, Key.ARROW_DOWN, Key.ARROW_DOWN, Key.ARROW_DOWN);
  assert.deepEqual(await state().then((s) => [s.selectedIndex, s.selectedShown]), [3, true]);
  const far = await page(`__list.select(211); ${MEASURED_STATE}`);
  assert.deepEqual([far.selectedIndex, far.selectedShown], [211, true]);
  assertFilled(far, 'at row 211');
  await keys(Key.ARROW_UP);
  assert.deepEqual(await state().then((s) => [s.selectedIndex, s.selectedShown]), [210, true]);

  // A row that grows once drawn (a font that comes late, say) is measured again:
  // scrolled on past it, no row in view jumps.
  await keys(Key.HOME);
  await page(`__list.el.querySelector('.row[data-index="2"]').textContent += '\\nlater'.repeat(6); ${frame} ${frame}`);
  for (let step = 0; step < 30; step++) {
    const before = await state();
    const after = await page(`__list.el.scrollTop += 97; ${frame} ${MEASURED_STATE}`);
    const moved = after.scrollTop - before.scrollTop;
    const last = before.inView[before.inView.length - 1];
    const row = after.inView.find((r) => r.index === last.index);
    assert.ok(row && Math.abs(row.top - (last.top - moved)) < 1,
      `row ${last.index} was at ${last.top}, the list scrolled by ${moved}, it is at ${row?.top}`);
    assertFilled(after, `scrolled down to ${after.scrollTop}`);
  }

  // A narrower list wraps its rows otherwise: the row at the top stays there and the view stays full.
  const wide = await state();
  const narrowed = await page(`const host = __list.el.closest('.test-host');
    host.style.width = '90px'; ${frame} ${frame} ${MEASURED_STATE}`);
  const top = narrowed.inView.find((r) => r.index === wide.inView[0].index);
  assert.ok(top && Math.abs(top.top - wide.inView[0].top) < 1, `row ${wide.inView[0].index} moved from ${wide.inView[0].top} to ${top?.top}`);
  assertFilled(narrowed, 'narrowed');
  await cleanup();
});

test('a row is picked as the mouse button goes down; the click of that press adds nothing, a button in a row keeps its own', async () => {
  await page(`${HOST}
    window.__picks = [];
    window.__pressed = 0;
    window.__releases = 0;
    window.__countRelease = () => { window.__releases += 1; };
    document.addEventListener('pointerup', window.__countRelease, true);
    const list = c.createListbox({ label: 'Slides', renderRow: (row, item) => {
      row.textContent = item;
      if (item === 'with a button') row.append(c.button('Press', 'btn small', () => { window.__pressed += 1; }));
    }, onPick: (_item, index) => window.__picks.push(index) });
    list.el.style.flex = '1';
    host.append(list.el);
    list.setItems(['first', 'second', 'with a button']);`);
  await controlWindowToFront(app);
  const toScreen = await pageToScreen(app);
  const at = async (selector) => toScreen(...await page(`const r = document.querySelector(args[0]).getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2];`, selector));
  const xdo = (...args) => app.x11('xdotool', args.map(String));
  const picks = () => page('return window.__picks;');
  // Once the page has had the release (and the click that follows it at once),
  // and a turn after it, where the list forgets the press.
  const released = async (count) => {
    await waitFor(`release ${count} in the page`, async () => await page('return window.__releases;') === count);
    await page('await new Promise((r) => setTimeout(r, 0));');
  };

  const second = await at('.test-host .row[data-index="1"]');
  xdo('mousemove', '--sync', ...second, 'mousedown', 1);
  await waitFor('the pick as the button went down', async () => (await picks()).length === 1);
  xdo('mouseup', 1);
  await released(1);
  assert.deepEqual(await picks(), [1], 'the release adds no second pick');

  // Pressed on a row and released away from it: the next click on that row is its own.
  const first = await at('.test-host .row[data-index="0"]');
  xdo('mousemove', '--sync', ...first, 'mousedown', 1, 'mousemove', '--sync', first[0] + 600, first[1], 'mouseup', 1);
  await waitFor('the press picked the first row', async () => (await picks()).length === 2);
  await released(2);
  await page(`document.querySelector('.test-host .row[data-index="0"]').click();`);
  assert.deepEqual(await picks(), [1, 0, 0]);

  xdo('mousemove', '--sync', ...await at('.test-host .row[data-index="2"] button'), 'click', 1);
  await waitFor('the button pressed', async () => await page('return window.__pressed;') === 1);
  assert.deepEqual(await picks(), [1, 0, 0, 2], 'the row is picked once, by the click');
  await page("document.removeEventListener('pointerup', window.__countRelease, true);");
  await cleanup();
});

test('a dialog opened from a focused list gives the focus back; confirmation starts on Cancel and Escape answers no', async () => {
  await page(`${HOST}
    const list = c.createListbox({ label: 'Small', renderRow: (row, item) => { row.textContent = item; } });
    list.el.id = 'test-list';
    list.el.style.flex = '1';
    host.append(list.el);
    list.setItems(['a', 'b']);
    list.focus();
    window.__answer = c.confirmDialog({ openModal: c.openModal, title: 'Delete song', build: (body) => body.append(c.el('p', null, 'Sure?')), confirmLabel: 'Delete' });`);
  assert.equal(await page('return document.activeElement.textContent;'), 'Cancel');
  assert.equal(await page('return document.querySelector(".modal .btn.danger").textContent;'), 'Delete');
  await keys(Key.ESCAPE);
  assert.equal(await page('return await __answer;'), false);
  assert.equal(await page('return document.activeElement.id;'), 'test-list');

  await page(`window.__answer = c.confirmDialog({ openModal: c.openModal, title: 'Delete song', build: () => {}, confirmLabel: 'Delete' });`);
  await app.driver.findElement({ css: '.modal .btn.danger' }).click();
  assert.equal(await page('return await __answer;'), true);
  await cleanup();
});

test('a multi drop-down keeps between one and max chosen; near the bottom it opens upwards', async () => {
  await page(`${HOST}
    host.style.top = 'auto'; host.style.bottom = '10px'; host.style.height = '40px';
    window.__changes = [];
    const s = c.createSelect({ label: 'Versions', multi: true, max: 3, onChange: (v) => __changes.push(v) });
    s.setOptions(['A', 'B', 'C', 'D', 'E'].map((x) => ({ value: x, label: 'Version ' + x, short: x, sub: 'Long name ' + x })));
    s.setValue(['A', 'B', 'C']);
    s.el.id = 'test-select';
    host.append(s.el);
    window.__sel = s;`);
  await app.driver.findElement({ id: 'test-select' }).click();
  const placed = await page(`const p = document.querySelector('.select-popup').getBoundingClientRect();
    const b = document.getElementById('test-select').getBoundingClientRect();
    return [p.bottom <= b.top, p.top >= 8, document.querySelectorAll('.select-popup .row.disabled').length];`);
  assert.deepEqual(placed, [true, true, 2]);
  // Rows are drawn again after each choice: find them each time.
  const clickRow = async (i) => (await app.driver.findElements({ css: '.select-popup .row' }))[i].click();
  await clickRow(3); // D: refused, three are chosen
  await clickRow(0); // A off
  await clickRow(3); // D on
  assert.deepEqual(await page('return [__sel.value, __changes, document.getElementById("test-select").textContent];'),
    [['B', 'C', 'D'], [['B', 'C'], ['B', 'C', 'D']], 'B + C + D']);
  await keys(Key.ESCAPE);
  await page(`__sel.setValue(['B']); __changes.length = 0;`);
  await app.driver.findElement({ id: 'test-select' }).click();
  await clickRow(1); // the only chosen one stays
  assert.deepEqual(await page('return [__sel.value, __changes.length];'), [['B'], 0]);
  await keys(Key.ESCAPE);
  await cleanup();
});

test('a splitter stops at its maximum and saves the size', async () => {
  const result = await page(`${HOST}
    host.style.width = '900px';
    const left = document.createElement('div');
    left.style.cssText = 'width: var(--test-w, 300px); flex: none';
    const bar = document.createElement('div');
    bar.className = 'splitter';
    bar.style.width = '1px';
    host.append(left, bar);
    c.initSplitter(bar, { container: host, variable: '--test-w', min: 220, max: 600, storageKey: 'test-w' });
    bar.id = 'test-bar';
    return null;`);
  assert.equal(result, null);
  const bar = await app.driver.findElement({ id: 'test-bar' });
  await app.driver.actions().move({ origin: bar }).press().move({ origin: bar, x: 500, y: 0 }).release().perform();
  assert.deepEqual(await page(`return [document.querySelector('.test-host').style.getPropertyValue('--test-w'), localStorage.getItem('test-w')];`),
    ['600px', '600']);
  await page(`localStorage.removeItem('test-w');`);
  await cleanup();
});

test('a colour typed in capitals is stored in lower case and presses its swatch; a grid moves by card and row', async () => {
  await page(`${HOST}
    window.__colour = '#ffffff';
    const cc = c.colorControl(c.FG_PRESETS, 'Text colour', () => __colour, (v) => { __colour = v; });
    host.append(cc.el);
    window.__cc = cc;`);
  const hex = await app.driver.findElement({ css: '.test-host .input.hex' });
  await hex.clear();
  await hex.sendKeys('#FFE066');
  assert.deepEqual(await page(`return [__colour, document.querySelector('.test-host .swatch[aria-pressed="true"]').title];`),
    ['#ffe066', 'Yellow']);
  await hex.sendKeys(Key.BACK_SPACE);
  assert.deepEqual(await page(`return [__colour, document.querySelector('.test-host .input.hex').classList.contains('invalid')];`),
    ['#ffe066', true]);
  await cleanup();

  await page(`${HOST}
    window.__picked = [];
    const grid = c.createGrid({ label: 'Cards', getLabel: (x) => x,
      renderCell: (cell, item) => { cell.textContent = item; cell.style.height = '60px'; },
      onSelect: (item) => __picked.push(item) });
    grid.el.style.flex = '1';
    host.append(grid.el);
    grid.setItems(['Alpha', 'Beta', 'Gamma', 'Delta', 'Echo', 'Foxtrot', 'Golf']);
    grid.focus();
    window.__grid = grid;
    const cells = grid.el.querySelectorAll('.cell');
    return [...cells].filter((c) => c.offsetTop === cells[0].offsetTop).length;`);
  const columns = await page('return [...__grid.el.querySelectorAll(".cell")].filter((c, i, all) => c.offsetTop === all[0].offsetTop).length;');
  assert.ok(columns >= 2, `cards side by side (${columns})`);
  await keys(Key.ARROW_RIGHT, Key.ARROW_RIGHT, Key.ARROW_DOWN);
  assert.equal(await page('return __grid.selectedIndex;'), Math.min(1 + columns, 6));
  await keys(Key.HOME, 'g');
  assert.equal(await page('return __grid.selectedItem;'), 'Gamma');
  await keys(Key.END);
  assert.equal(await page('return __grid.selectedItem;'), 'Golf');
  await cleanup();
});

// The state of the windowed grid `__grid`: its cards, the columns of its first
// drawn row, and whether the active card exists and shows whole.
const GRID_STATE = `const g = __grid, b = g.el.getBoundingClientRect();
  const cards = [...g.el.querySelectorAll('.cell')];
  const active = document.getElementById(g.el.getAttribute('aria-activedescendant'));
  const r = active?.getBoundingClientRect();
  const topRow = Math.min(...cards.map((c) => c.offsetTop));
  return { selected: g.selectedIndex, cards: cards.length, text: active?.textContent ?? null,
    shown: !!r && r.top >= b.top - 0.5 && r.bottom <= b.bottom + 0.5 && r.left >= b.left && r.right <= b.right + 0.5,
    columns: cards.filter((c) => c.offsetTop === topRow).length,
    overlap: cards.some((c, i) => cards.some((d, j) => j > i && c.offsetTop === d.offsetTop
      && c.offsetLeft < d.offsetLeft + d.offsetWidth && d.offsetLeft < c.offsetLeft + c.offsetWidth)) };`;

test('a grid of 5,000 cards keeps a few rows of them; the selected card exists and shows after End, a scroll, a resize', async () => {
  await page(`${HOST}
    const grid = c.createGrid({ label: 'Many', getLabel: (x) => x,
      renderCell: (cell, item) => { cell.textContent = item; cell.style.height = '60px'; } });
    grid.el.style.flex = '1';
    host.append(grid.el);
    grid.setItems(Array.from({ length: 5000 }, (_, i) => 'Card ' + i));
    grid.focus();
    window.__grid = grid;`);
  const state = () => page(GRID_STATE);
  const first = await state();
  assert.ok(first.cards > 0 && first.cards < 80, `cards in the page: ${first.cards}`);
  assert.ok(first.columns >= 2 && !first.overlap, `columns ${first.columns}`);

  await keys(Key.END);
  assert.deepEqual(await state().then((s) => [s.selected, s.text, s.shown]), [4999, 'Card 4999', true]);
  await keys(Key.ARROW_UP);
  const up = await state();
  assert.deepEqual([up.selected, up.text, up.shown], [4999 - first.columns, `Card ${4999 - first.columns}`, true]);

  // A scroll away keeps the selected card; the next key brings it back into view.
  await page('__grid.el.scrollTop = __grid.el.scrollHeight / 2;');
  await waitFor('the middle cards', () => page(`const b = __grid.el.getBoundingClientRect();
    return [...__grid.el.querySelectorAll('.cell')].some((c) => { const r = c.getBoundingClientRect();
      return r.top >= b.top && r.bottom <= b.bottom && Number(c.dataset.index) < 4000; });`));
  const scrolled = await state();
  assert.equal(scrolled.text, up.text, 'the selected card stays in the page');
  assert.ok(scrolled.cards < 90, `cards after the scroll: ${scrolled.cards}`);
  await keys(Key.ARROW_LEFT);
  assert.deepEqual(await state().then((s) => [s.selected, s.shown]), [up.selected - 1, true]);
  await keys(Key.HOME, Key.PAGE_DOWN);
  const paged = await state();
  assert.ok(paged.selected > first.columns && paged.selected % first.columns === 0 && paged.shown, `Page Down to ${paged.selected}`);

  // A narrower grid has fewer columns, and the arrows follow them.
  await page("__grid.el.closest('.test-host').style.width = '150px';");
  await waitFor('one column', async () => (await state()).columns === 1);
  await keys(Key.HOME, Key.ARROW_DOWN, Key.ARROW_DOWN);
  const narrow = await state();
  assert.deepEqual([narrow.selected, narrow.shown, narrow.overlap], [2, true, false]);
  await cleanup();
});

test('a grid filled and selected while hidden shows the selected card when it appears', async () => {
  await page(`${HOST}
    host.hidden = true;
    const grid = c.createGrid({ label: 'Later', getLabel: (x) => x, renderCell: (cell, item) => { cell.textContent = item; } });
    grid.el.style.flex = '1';
    host.append(grid.el);
    grid.setItems(Array.from({ length: 3000 }, (_, i) => 'Card ' + i));
    grid.select(2500, { notify: false });
    window.__grid = grid;
    const before = document.getElementById(grid.el.getAttribute('aria-activedescendant'))?.textContent;
    host.hidden = false;
    return before;`).then((text) => assert.equal(text, 'Card 2500'));
  // The selected card exists while hidden, so it can be in view before the first
  // layout has placed it and its neighbours: wait for the laid-out grid.
  await waitFor('the selected card in view', async () => {
    const s = await page(GRID_STATE);
    return s.shown && s.cards > 1;
  });
  const shown = await page(GRID_STATE);
  assert.ok(shown.cards < 80 && shown.columns >= 2 && !shown.overlap, JSON.stringify(shown));
  await cleanup();
});

test('icons follow the text colour; Indic text gets the taller line height; hidden always hides', async () => {
  const result = await app.driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
    import('app://localhost/js/icons.js').then(({ icon }) => {
      const host = document.createElement('div');
      host.className = 'test-host';
      const play = icon('play', 18);
      const none = icon('no-such-icon');
      const ml = document.createElement('span'); ml.lang = 'ml'; ml.textContent = 'ദൈവം';
      const en = document.createElement('span'); en.lang = 'en'; en.textContent = 'God';
      const flex = document.createElement('div'); flex.className = 'live-status'; flex.hidden = true;
      host.append(play, none, ml, en, flex);
      document.body.append(host);
      const out = [play.getAttribute('class'), play.getAttribute('width'), play.getAttribute('stroke'), play.childElementCount,
        none.childElementCount, parseFloat(getComputedStyle(ml).lineHeight).toFixed(2),
        parseFloat(getComputedStyle(en).lineHeight).toFixed(2), getComputedStyle(flex).display];
      host.remove();
      done(out);
    });`);
  assert.deepEqual(result, ['icon', '18', 'currentColor', 1, 0, '22.75', '18.20', 'none']);
});
