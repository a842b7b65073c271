// What the end-to-end tests share: waiting for the real program, key presses
// as an operator makes them, tabs, windows by label, and the page errors that
// reached the log.
import fs from 'node:fs';
import { Key } from 'selenium-webdriver';

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/**
 * A time-out only bounds a hang; it never measures how fast the machine is. On a
 * busy or small machine everything takes longer, so each one is stretched by
 * VL_E2E_TIME_SCALE (default 3): the numbers in the tests are for an idle machine.
 */
const timeScale = Number(process.env.VL_E2E_TIME_SCALE) > 0 ? Number(process.env.VL_E2E_TIME_SCALE) : 3;
export const patience = (ms) => Math.round(ms * timeScale);

/** Polls `fn` until it answers something truthy (a throw counts as not yet); answers that. */
export async function waitFor(what, fn, timeoutMs = 10000, stepMs = 100) {
  const end = Date.now() + patience(timeoutMs);
  let last;
  while (Date.now() < end) {
    try {
      const v = await fn();
      if (v) return v;
    } catch (e) {
      last = e;
    }
    await sleep(stepMs);
  }
  throw new Error(`timed out waiting for ${what}${last ? `: ${last.message}` : ''}`);
}

/**
 * Reloads the control page after running `before` in it, and waits for the new
 * page to show `readySelector` and itself (it stays hidden until its first
 * screen is complete). The old page answers as complete until the
 * reload starts, so it is marked and the wait is for a page without the mark.
 */
export async function reloadControlPage(app, readySelector, { before = '', args = [] } = {}) {
  await app.script(`${before}
    window.__oldPage = true;
    location.reload();`, ...args);
  await waitFor('the control page again', () => app.script(
    `return !window.__oldPage && document.readyState === 'complete' && !!document.querySelector(arguments[0])
       && !document.documentElement.classList.contains('starting')`,
    readySelector), 20000);
}

/** Real key presses into whatever has the focus. */
export const keys = (app, ...sequence) => app.driver.actions().sendKeys(...sequence).perform();
export const chord = (app, modifier, key) => app.driver.actions().keyDown(modifier).sendKeys(key).keyUp(modifier).perform();

/** Clicks a tab's button until the tab is shown: the buttons work once the views are built. */
export function openTab(app, tab, timeoutMs = 10000) {
  return waitFor(`the ${tab} tab`, async () => {
    await app.script(`document.getElementById('tab-${tab}').click()`);
    return app.script(`return document.getElementById('tab-${tab}').getAttribute('aria-selected') === 'true'`);
  }, timeoutMs);
}

/** Switches the driver to the window whose page reports this label; returns its handle. */
export async function switchToLabel(app, label, timeoutMs = 10000) {
  return waitFor(`window ${label}`, async () => {
    for (const handle of await app.driver.getAllWindowHandles()) {
      await app.driver.switchTo().window(handle);
      const l = await app.script('return window.vesperlumen ? window.vesperlumen.label : null');
      if (l === label) return handle;
    }
    return null;
  }, timeoutMs);
}

/** Runs a script in the window `handle`, then goes back to the window `back`; answers its value. */
export async function scriptIn(app, handle, back, source) {
  await app.driver.switchTo().window(handle);
  try {
    return await app.script(source);
  } finally {
    await app.driver.switchTo().window(back);
  }
}

/** The UI-ERROR lines of the program's log. */
export async function uiErrors(app) {
  const log = await app.call('read_log');
  return log.split('\n').filter((line) => line.includes('UI-ERROR'));
}

/**
 * The X windows of the control window: visible and named exactly "VesperLumen" (xdotool's
 * search ignores case, and a drag and drop leaves a visible window named "vesperlumen").
 */
function controlWindowIds(app) {
  // GTK's unmapped leader window carries the same name.
  return app.x11('xdotool', ['search', '--onlyvisible', '--name', '^VesperLumen$']).trim().split('\n').filter(Boolean)
    .filter((id) => app.x11('xdotool', ['getwindowname', id]).trim() === 'VesperLumen');
}

/** Brings the control window to the front (over a stream window that covers the screen), as the window manager has it. */
export async function controlWindowToFront(app) {
  const [id] = controlWindowIds(app);
  // Activated even when it has the keyboard already: a window opened without
  // taking the keyboard (the stream window) may still cover it.
  await waitFor('the control window in front', () => {
    app.x11('xdotool', ['windowactivate', id]);
    return app.x11('xdotool', ['getactivewindow']).trim() === id;
  }, 10000, 200);
}

/** Real key presses (XTEST) into the control window, brought to the front first; e.g. 'ctrl+n'. */
export async function pressInMain(app, ...combos) {
  await controlWindowToFront(app);
  for (const combo of combos) app.x11('xdotool', ['key', '--clearmodifiers', combo]);
}

/** Puts the song the search `query` finds alone (`title`) live from the Songs tab, its first slide on air. */
export async function songLive(app, query = 'morn', title = 'Morning Light') {
  await openTab(app, 'songs');
  await app.script(`const box = document.getElementById('search');
    box.focus(); box.value = ''; box.dispatchEvent(new Event('input'));`);
  await keys(app, query);
  await waitFor('the hit', () => app.script(
    "return [...document.querySelectorAll('#songs-body .row')].map((r) => r.textContent).join() === arguments[0]", title));
  await keys(app, Key.ARROW_DOWN, Key.ARROW_DOWN);
  await waitFor('the song', () => app.script("return document.getElementById('slides-title').textContent === arguments[0]", title));
  await keys(app, Key.ENTER, Key.ENTER);
}

/**
 * Where a point of the page is on the X screen: the pointer is moved and the
 * page says where it landed. Answers a function from page to screen coordinates.
 */
export async function pageToScreen(app) {
  await app.script("window.__pointer = null; document.addEventListener('mousemove', (e) => { window.__pointer = [e.clientX, e.clientY]; })");
  app.x11('xdotool', ['mousemove', '--sync', '700', '600']);
  app.x11('xdotool', ['mousemove', '--sync', '701', '601']);
  const [x, y] = await waitFor('the pointer in the page', () => app.script('return window.__pointer'), 5000);
  return (px, py) => [Math.round(px + 701 - x), Math.round(py + 601 - y)];
}

/**
 * A real click (XTEST) on the middle of the element that the page expression
 * `expression` names, with the control window brought to the front first
 * unless `raise` is false; `repeat` 2 is a double click.
 */
export async function clickElement(app, expression, { repeat = 1, raise = true } = {}) {
  const at = await app.script(`const node = (${expression});
    if (!node) return null;
    node.scrollIntoView({ block: 'nearest' });
    const r = node.getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2];`);
  if (!at) throw new Error(`nothing to click: ${expression}`);
  if (raise) await controlWindowToFront(app);
  const [x, y] = (await pageToScreen(app))(...at);
  app.x11('xdotool', ['mousemove', '--sync', String(x), String(y), 'click', '--repeat', String(repeat), '--delay', '80', '1']);
}

/** A real click on the element `selector` finds, where the windows are now (the control window not raised). */
export function clickOn(app, selector, options = {}) {
  return clickElement(app, `document.querySelector(${JSON.stringify(selector)})`, { raise: false, ...options });
}

/** The title of the window on top at the screen point (x, y), in the window manager's stacking order. */
export function windowNameAt(app, x, y) {
  const list = app.x11('xprop', ['-root', '_NET_CLIENT_LIST_STACKING']).split('#')[1] ?? '';
  const bottomToTop = list.split(',').map((id) => id.trim()).filter(Boolean);
  for (const id of bottomToTop.reverse()) {
    const info = app.x11('xwininfo', ['-id', id]);
    const num = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)[1]);
    if (!info.includes('IsViewable')) continue;
    const left = num('Absolute upper-left X');
    const top = num('Absolute upper-left Y');
    if (x >= left && x < left + num('Width') && y >= top && y < top + num('Height')) {
      return app.x11('xdotool', ['getwindowname', String(Number(id))]).trim();
    }
  }
  return null;
}

/** The title of the topmost open dialog, or null. */
export const dialogTitle = (app) => app.script(
  "const all = document.querySelectorAll('.modal-title'); return all.length ? all[all.length - 1].textContent : null");

/** Clicks a button by its text in the topmost dialog, or inside the element `scope` names. */
export const clickButton = (app, text, scope = null) => app.script(
  `const root = arguments[1] ? document.querySelector(arguments[1]) : [...document.querySelectorAll('.modal')].pop();
   const b = root && [...root.querySelectorAll('button')].find((n) => n.textContent === arguments[0]);
   if (!b) throw new Error('no button ' + arguments[0]);
   b.click();`, text, scope);

/** Picks the option `optionText` of the drop-down whose accessible name is `selectLabel`, by mouse. */
export async function choose(app, selectLabel, optionText, within = 'document') {
  // The drop-down may still be on its way (a tab or a dialog drawing itself).
  await waitFor(`the drop-down ${selectLabel}`, () => app.script(
    `const root = arguments[1] === 'document' ? document : [...document.querySelectorAll(arguments[1])].pop();
     const button = root?.querySelector('.select-btn[aria-label="' + arguments[0] + '"]');
     button?.click();
     return !!button;`, selectLabel, within));
  const at = await waitFor(`the option ${optionText}`, () => app.script(
    `const rows = [...document.querySelectorAll('.select-popup .row')];
     const i = rows.findIndex((r) => r.textContent === arguments[0]);
     return i >= 0 ? String(i) : null;`, optionText));
  await app.driver.findElement({ css: `.select-popup .row[data-index="${at}"]` }).click();
}

/**
 * A screenshot of what the screen settled on: the X screen follows the page a moment
 * later, so shots are taken until two in a row are the same. Answers the file.
 */
export async function settledScreenshot(app, name, timeoutMs = 15000) {
  let last = await app.screenshot(name);
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    await sleep(400);
    const next = await app.screenshot(name);
    const same = fs.readFileSync(next).equals(fs.readFileSync(last));
    fs.rmSync(last, { force: true });
    last = next;
    if (same) break;
  }
  return last;
}

/**
 * Gives the control window the keyboard as a person would by clicking on it
 * (the window manager activates it), and waits until the page has the focus.
 */
export async function activateControlWindow(app) {
  const ids = await waitFor('the control window', () => {
    const found = controlWindowIds(app);
    return found.length ? found : null;
  });
  await waitFor('the control window focused', async () => {
    app.x11('xdotool', ['windowactivate', ids[0]]);
    return app.script('return document.hasFocus()');
  }, 15000, 300);
}

/** The title of the window that has the keyboard. */
export const activeWindowName = (app) => app.x11('xdotool', ['getactivewindow', 'getwindowname']).trim();

/** Real key presses (XTEST) into the focused window, at an operator's pace: xdotool key names or text to type. */
export const pressKeys = (app, ...names) => app.x11('xdotool', ['key', '--delay', '150', ...names]);
export const typeText = (app, text) => app.x11('xdotool', ['type', '--delay', '80', text]);
