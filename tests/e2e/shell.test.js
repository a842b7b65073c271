// The control window's shell in the real program: tabs, shortcuts, dialogs and
// Escape, preferences across runs, page-error reporting, both colour modes.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { Key } from 'selenium-webdriver';
import { launch, stopAll } from './harness.js';

after(stopAll);

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function until(what, fn, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    last = await fn();
    if (last) return last;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what} (last: ${JSON.stringify(last)})`);
}

const selectedTab = (app) => app.script(
  "return document.querySelector('.toolbar [role=tab][aria-selected=true]')?.dataset.tab");
const shownRegions = (app) => app.script(
  'return [...document.querySelectorAll(".region")].filter((r) => !r.hidden).map((r) => r.dataset.tab)');
const keys = (app, ...sequence) => app.driver.actions().sendKeys(...sequence).perform();
const chord = async (app, modifier, key) => {
  await app.driver.actions().keyDown(modifier).sendKeys(key).keyUp(modifier).perform();
};

// The tab buttons work once the views are built; until then a click does nothing.
async function whenReady(app) {
  await until('the tab buttons', async () => {
    await app.script("document.getElementById('tab-songs').click()");
    return (await selectedTab(app)) === 'songs';
  }, 20000);
  await app.script("document.getElementById('tab-events').click()");
}

function setColourMode(app, mode) {
  return app.driver.executeAsyncScript(`const [mode, done] = arguments;
    import('app://localhost/js/desktop.js').then((d) => done(d.setThemePref(mode)));`, mode);
}

async function uiErrors(app) {
  const log = await app.call('read_log');
  return log.split('\n').filter((line) => line.includes('UI-ERROR'));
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
      await until(`tab ${tab}`, async () => (await selectedTab(app)) === tab);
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
    await until('the songs tab once the dialogs are gone', async () => (await selectedTab(app)) === 'songs');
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
    await setColourMode(first, 'dark');
  } finally {
    await first.stop();
  }

  const second = await launch({ dataHome });
  try {
    await whenReady(second);
    assert.equal(await second.script("return document.getElementById('btn-autolive').getAttribute('aria-pressed')"), 'false');
    assert.equal(await second.script("return document.documentElement.style.getPropertyValue('--w-list')"), `${Math.round(Number(await second.script("return localStorage.getItem('w-list')")))}px`);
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

test('an uncaught page error and an unhandled rejection reach the log as UI-ERROR lines', async () => {
  const app = await launch();
  try {
    await app.script(`
      setTimeout(() => { throw new Error('deliberate shell test error'); }, 0);
      Promise.reject(new Error('deliberate shell test rejection'));`);
    const lines = await until('the two lines in the log', async () => {
      const found = await uiErrors(app);
      return found.some((l) => l.includes('deliberate shell test error'))
        && found.some((l) => l.includes('deliberate shell test rejection')) ? found : null;
    });
    const error = lines.find((l) => l.includes('deliberate shell test error'));
    assert.match(error, /UI-ERROR .*:\d+ \(.*deliberate shell test error\)/);
    const rejection = lines.find((l) => l.includes('deliberate shell test rejection'));
    assert.match(rejection, /UI-ERROR unhandled promise \(Error: deliberate shell test rejection/);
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

test('a new window starts without page errors', async () => {
  const app = await launch();
  try {
    await whenReady(app);
    await sleep(500);
    assert.deepEqual(await uiErrors(app), []);
  } finally {
    await app.stop();
  }
});
