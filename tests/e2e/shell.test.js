// The control window's shell in the real program: tabs, shortcuts, dialogs and
// Escape, preferences across runs, page-error reporting, both colour modes.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { Key } from 'selenium-webdriver';
import { launch, stopAll } from './harness.js';
import { chord, keys, openTab, sleep, uiErrors, waitFor } from './support.js';

after(stopAll);


const selectedTab = (app) => app.script(
  "return document.querySelector('.toolbar [role=tab][aria-selected=true]')?.dataset.tab");
const shownRegions = (app) => app.script(
  'return [...document.querySelectorAll(".region")].filter((r) => !r.hidden).map((r) => r.dataset.tab)');

// The tab buttons work once the views are built; until then a click does nothing.
async function whenReady(app) {
  await openTab(app, 'songs', 20000);
  await app.script("document.getElementById('tab-events').click()");
}

function setColourMode(app, mode) {
  return app.driver.executeAsyncScript(`const [mode, done] = arguments;
    import('app://localhost/js/desktop.js').then((d) => done(d.setThemePref(mode)));`, mode);
}


test('the toolbar shows six tabs; click and Ctrl+digit switch them and only one region shows', async () => {
  const app = await launch();
  try {
    const labels = await app.script(
      "return [...document.querySelectorAll('.toolbar [role=tab]')].map((t) => t.textContent)");
    assert.deepEqual(labels, ['Events', 'Songs', 'Bible', 'Media', 'Themes', 'Screens']);
    assert.equal(await selectedTab(app), 'events');
    assert.deepEqual(await shownRegions(app), ['events']);
    await whenReady(app);

    await app.driver.findElement({ id: 'tab-bible' }).click();
    assert.equal(await selectedTab(app), 'bible');
    assert.deepEqual(await shownRegions(app), ['bible']);
    assert.equal(await app.script("return document.getElementById('search').parentElement.id"), 'search-slot-bible');
    assert.equal(await app.script("return document.getElementById('search').getAttribute('aria-label')"), 'Go to Bible reference');

    for (const [digit, tab] of [['2', 'songs'], ['4', 'media'], ['6', 'screens'], ['1', 'events']]) {
      await chord(app, Key.CONTROL, digit);
      await waitFor(`tab ${tab}`, async () => (await selectedTab(app)) === tab);
      assert.deepEqual(await shownRegions(app), [tab]);
    }

    // Typed text is kept per tab when the search box moves.
    await chord(app, Key.CONTROL, '2');
    await app.script("const s = document.getElementById('search'); s.value = 'grace';");
    await chord(app, Key.CONTROL, '3');
    assert.equal(await app.script("return document.getElementById('search').value"), '');
    await chord(app, Key.CONTROL, '2');
    assert.equal(await app.script("return document.getElementById('search').value"), 'grace');
    assert.equal(await app.script("return document.getElementById('search').placeholder"), 'Search title or lyrics');

    // Black and Clear from the keyboard and the toolbar.
    await chord(app, Key.CONTROL, 'b');
    assert.equal(await app.script("return document.getElementById('btn-black').getAttribute('aria-pressed')"), 'true');
    assert.deepEqual(await app.script("return [...document.querySelectorAll('.live-text')].map((t) => t.textContent)"),
      ['Black screen', 'Black screen', 'Black screen']);
    await app.driver.findElement({ id: 'btn-black' }).click();
    assert.equal(await app.script("return document.getElementById('btn-black').getAttribute('aria-pressed')"), 'false');
  } finally {
    await app.stop();
  }
});

test('Escape closes the top-most thing first: a drop-down, then its dialog, then the dialog under it', async () => {
  const app = await launch();
  try {
    await whenReady(app);
    await app.driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
      Promise.all([import('app://localhost/js/components/modal.js'), import('app://localhost/js/components/select.js')])
        .then(([{ openModal }, { createSelect }]) => {
          window.__closed = [];
          openModal({ title: 'Outer', build: () => {}, actions: [{ label: 'Close' }], onClose: () => window.__closed.push('outer') });
          openModal({ title: 'Inner', build: (body) => {
            const choice = createSelect({ label: 'Choice' });
            choice.setOptions([{ value: 'a', label: 'Alpha' }, { value: 'b', label: 'Beta' }]);
            choice.setValue('a');
            choice.el.id = 'test-choice';
            body.append(choice.el);
          }, actions: [{ label: 'Close' }], onClose: () => window.__closed.push('inner') });
          done();
        });`);
    await app.driver.findElement({ id: 'test-choice' }).click();
    assert.equal(await app.script("return !!document.querySelector('.select-popup')"), true);

    // No shortcut works behind a dialog.
    await chord(app, Key.CONTROL, '2');
    assert.equal(await selectedTab(app), 'events');

    const state = () => app.script(
      "return [!!document.querySelector('.select-popup'), document.querySelectorAll('.modal-backdrop').length, window.__closed.join(',')]");
    await keys(app, Key.ESCAPE);
    assert.deepEqual(await state(), [false, 2, '']);
    assert.equal(await app.script('return document.activeElement.id'), 'test-choice', 'focus goes back to the drop-down');
    await keys(app, Key.ESCAPE);
    assert.deepEqual(await state(), [false, 1, 'inner']);
    await keys(app, Key.ESCAPE);
    assert.deepEqual(await state(), [false, 0, 'inner,outer']);
    await chord(app, Key.CONTROL, '2');
    await waitFor('the songs tab once the dialogs are gone', async () => (await selectedTab(app)) === 'songs');
  } finally {
    await app.stop();
  }
});

test('preferences set in one run are there in the next', async () => {
  const first = await launch({ keepDataHome: true });
  let dataHome;
  try {
    dataHome = first.dataHome;
    await whenReady(first);
    await first.driver.findElement({ id: 'btn-autolive' }).click();
    assert.equal(await first.script("return document.getElementById('btn-autolive').getAttribute('aria-pressed')"), 'false');
    // Widen the list pane from the keyboard: 16 px per Arrow Right, 48 with Shift.
    await first.driver.findElement({ id: 'tab-songs' }).click();
    const before = await first.script("return document.querySelector('#panes .pane-list').getBoundingClientRect().width");
    await first.script("document.getElementById('split-1').focus()");
    await first.driver.actions().keyDown(Key.SHIFT).sendKeys(Key.ARROW_RIGHT).keyUp(Key.SHIFT).perform();
    const saved = await first.script("return localStorage.getItem('w-list')");
    assert.equal(Number(saved), Math.round(before) + 48);
    // The Events pane over the run sheet, taller: its limit follows the window's height.
    await first.driver.findElement({ id: 'tab-events' }).click();
    const rowsBefore = await first.script("return document.querySelector('.pane-events').getBoundingClientRect().height");
    await first.script("document.getElementById('split-rows').focus()");
    await first.driver.actions().keyDown(Key.SHIFT).sendKeys(Key.ARROW_DOWN, Key.ARROW_DOWN, Key.ARROW_DOWN).keyUp(Key.SHIFT).perform();
    assert.equal(Number(await first.script("return localStorage.getItem('h-events')")), Math.round(rowsBefore) + 3 * 48);
    await setColourMode(first, 'dark');
  } finally {
    await first.stop();
  }

  const second = await launch({ dataHome });
  try {
    await whenReady(second);
    assert.equal(await second.script("return document.getElementById('btn-autolive').getAttribute('aria-pressed')"), 'false');
    assert.equal(await second.script("return document.documentElement.style.getPropertyValue('--w-list')"), `${Math.round(Number(await second.script("return localStorage.getItem('w-list')")))}px`);
    assert.equal(await second.script("return document.documentElement.style.getPropertyValue('--h-events')"), `${Math.round(Number(await second.script("return localStorage.getItem('h-events')")))}px`);
    assert.equal(await second.script('return document.documentElement.dataset.theme'), 'dark');
  } finally {
    await second.stop();
  }
});

test('local storage holding garbage still starts with the defaults and without page errors', async () => {
  const first = await launch({ keepDataHome: true });
  const dataHome = first.dataHome;
  try {
    await first.script(`
      localStorage.setItem('display', '{"translit": ');
      localStorage.setItem('autoLive', 'maybe');
      localStorage.setItem('showChords', '[');
      localStorage.setItem('settingsOpen', 'yes');
      localStorage.setItem('w-list', 'abc');
      localStorage.setItem('w-slides', '0');
      localStorage.setItem('h-events', '-');
      localStorage.setItem('theme', 'purple');
      localStorage.setItem('serviceTimer', 'null');
      localStorage.setItem('transpose', '{{');`);
  } finally {
    await first.stop();
  }

  const second = await launch({ dataHome });
  try {
    await whenReady(second);
    assert.equal(await second.script("return localStorage.getItem('w-list')"), 'abc', 'the garbage is really there');
    assert.equal(await second.script("return document.getElementById('btn-autolive').getAttribute('aria-pressed')"), 'true');
    assert.equal(await second.script("return document.getElementById('btn-chords').getAttribute('aria-pressed')"), 'false');
    assert.equal(await second.script(
      "return ['--w-list', '--w-slides', '--h-events'].map((v) => document.documentElement.style.getPropertyValue(v)).join('')"), '');
    assert.ok(['light', 'dark'].includes(await second.script('return document.documentElement.dataset.theme')));
    assert.deepEqual(await uiErrors(second), []);
  } finally {
    await second.stop();
  }
});

// Errors raised while the automation's own script runs are muted ("Script error."),
// so these come from page code, or from a real key press into page code.
test('an unhandled rejection reaches the log as a UI-ERROR line with its message', async () => {
  const app = await launch();
  try {
    await app.driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
      Promise.reject(new Error('deliberate shell test rejection'));
      done();`);
    const line = await waitFor('the line in the log', async () =>
      (await uiErrors(app)).find((l) => l.includes('deliberate shell test rejection')));
    assert.match(line, /UI-ERROR unhandled promise \[Error: deliberate shell test rejection/);
  } finally {
    await app.stop();
  }
});

test('an uncaught error in page code reaches the log as a UI-ERROR line with its place and message', async () => {
  const app = await launch();
  try {
    // A list whose type-ahead labels are read with JSON.parse, holding a broken label:
    // typing into it throws from the list's own key listener.
    await app.driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
      import('app://localhost/js/components/listbox.js').then(({ createListbox }) => {
        const list = createListbox({ label: 'x', getLabel: JSON.parse });
        document.body.append(list.el);
        list.setItems(['{']);
        list.focus();
        // The engine's notice of resize notifications put off to the next frame is no error.
        window.dispatchEvent(new ErrorEvent('error', { message: 'ResizeObserver loop completed with undelivered notifications.' }));
        done();
      });`);
    await keys(app, 'x');
    const line = await waitFor('the line in the log', async () =>
      (await uiErrors(app)).find((l) => !l.includes('unhandled promise'))).catch(async (error) => {
      error.message += `\n${(await uiErrors(app)).join('\n')}`;
      throw error;
    });
    assert.match(line, /UI-ERROR app:\/\/localhost\/js\/components\/[a-z]+\.js:\d+ \[SyntaxError: /);
    assert.deepEqual((await uiErrors(app)).filter((l) => l.includes('ResizeObserver')), []);
  } finally {
    await app.stop();
  }
});

test('light and dark both render', async () => {
  const app = await launch();
  try {
    await whenReady(app);
    for (const mode of ['light', 'dark']) {
      await setColourMode(app, mode);
      assert.equal(await app.script('return document.documentElement.dataset.theme'), mode);
      const colours = await app.script(`const s = getComputedStyle(document.body);
        return [s.backgroundColor, getComputedStyle(document.querySelector('.toolbar')).backgroundColor];`);
      assert.deepEqual(colours, mode === 'light'
        ? ['rgb(236, 238, 242)', 'rgb(246, 247, 249)']
        : ['rgb(18, 19, 20)', 'rgb(20, 21, 22)']);
      await sleep(300);
      const file = await app.screenshot(`shell-${mode}`);
      console.log(`# screenshot ${mode}: ${file}`);
    }
  } finally {
    await app.stop();
  }
});

test('a new window starts without page errors or console errors, on every tab', async () => {
  const app = await launch({ env: { VESPERLUMEN_CONSOLE: '1' } });
  try {
    await whenReady(app);
    for (const tab of ['songs', 'bible', 'media', 'themes', 'screens', 'events']) {
      await app.driver.findElement({ id: `tab-${tab}` }).click();
      await sleep(200);
    }
    await sleep(500);
    assert.deepEqual(await uiErrors(app), []);
    assert.deepEqual(app.logText().split('\n').filter((l) => l.startsWith('CONSOLE ERROR')), []);
  } finally {
    await app.stop();
  }
});

test('Escape on the Songs tab empties the search box first, then goes home to the song list, then passes', async () => {
  const app = await launch();
  try {
    await whenReady(app);
    await app.driver.findElement({ id: 'tab-songs' }).click();
    const count = () => app.script("return document.getElementById('songs-count').textContent");
    const all = await waitFor('the first search', count);
    const search = await app.driver.findElement({ id: 'search' });
    await search.sendKeys('zzzz no such song');
    await waitFor('the narrowed search', async () => (await count()) === '0');
    await keys(app, Key.ESCAPE);
    assert.equal(await app.script("return document.getElementById('search').value"), '');
    await waitFor('the search again', async () => (await count()) === all);
    assert.equal(await app.script('return document.activeElement.id'), 'search');
    await keys(app, Key.ESCAPE);
    assert.equal(await app.script("return document.getElementById('songs-body').contains(document.activeElement)"), true);
    await keys(app, Key.ESCAPE);
    assert.equal(await app.script("return document.getElementById('songs-body').contains(document.activeElement)"), true);
  } finally {
    await app.stop();
  }
});

test('Reset settings puts display and layout back without touching per-song keys or screens', async () => {
  const app = await launch();
  try {
    await whenReady(app);
    await app.driver.findElement({ id: 'btn-autolive' }).click();
    await app.driver.findElement({ id: 'tab-songs' }).click();
    await app.script("document.getElementById('split-1').focus()");
    await keys(app, Key.ARROW_RIGHT);
    await setColourMode(app, 'dark');
    await app.script(`localStorage.setItem('transpose', '{"3":2}');
      localStorage.setItem('screens', '{"a":{}}');
      localStorage.setItem('updateCheck', '0');`);
    const before = await app.script("return [localStorage.getItem('autoLive'), localStorage.getItem('w-list'), document.documentElement.style.getPropertyValue('--w-list')]");
    assert.equal(before[0], '0');
    assert.ok(before[1] && before[2]);

    // Reset works on the store it is given; a fresh one shows what it sets.
    const after = await app.driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
      Promise.all([import('app://localhost/js/reset.js'), import('app://localhost/js/store.js')]).then(([{ resetSettings }, { createStore }]) => {
        const store = createStore({ display: { themeId: 4, maxLines: 2 }, autoLive: false, showChords: true, settingsOpen: true, timerOpen: true, tab: 'songs' });
        resetSettings(store);
        const s = store.get();
        done({
          state: [s.display.maxLines, s.display.themeId, s.autoLive, s.showChords, s.settingsOpen, s.timerOpen, s.tab],
          prefs: ['autoLive', 'w-list', 'theme', 'updateCheck', 'transpose', 'screens'].map((k) => localStorage.getItem(k)),
          size: document.documentElement.style.getPropertyValue('--w-list'),
          mode: document.documentElement.dataset.theme,
        });
      });`);
    assert.deepEqual(after.state, [0, null, true, false, false, false, 'songs']);
    assert.deepEqual(after.prefs, [null, null, null, null, '{"3":2}', '{"a":{}}']);
    assert.equal(after.size, '');
    assert.ok(['light', 'dark'].includes(after.mode));
  } finally {
    await app.stop();
  }
});
