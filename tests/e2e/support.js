// What the end-to-end tests share: waiting for the real program, key presses
// as an operator makes them, tabs, windows by label, and the page errors that
// reached the log.
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** Polls `fn` until it answers something truthy (a throw counts as not yet); answers that. */
export async function waitFor(what, fn, timeoutMs = 10000, stepMs = 100) {
  const end = Date.now() + timeoutMs;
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
