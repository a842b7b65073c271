// Helpers of the Screens tab tests: the cards and their drop-downs, seen and
// used from the control window as the operator would.
import { openTab, sleep, switchToLabel, waitFor } from './support.js';

export const openScreensTab = (app) => openTab(app, 'screens');

/** The cards as text: title, hint, chips, and each row's label with its shown value. */
export const cards = (app) => app.script(`
  return [...document.querySelectorAll('#screens-body .screen-card')].map((card) => ({
    key: card.dataset.key,
    open: card.classList.contains('open'),
    title: card.querySelector('.screen-card-title').textContent,
    hint: card.querySelector('.screen-card-hint').textContent,
    chips: [...card.querySelectorAll('.chip')].map((c) => c.textContent),
    rows: Object.fromEntries([...card.querySelectorAll('.setting-row')].map((row) => [
      row.querySelector('.setting-label').textContent,
      row.querySelector('.select-text')?.textContent ?? null,
    ])),
  }));`);

/** Opens the drop-down of a row inside `scope` (a CSS selector) and clicks the option, like a pointer would. */
export async function chooseIn(app, scope, rowLabel, optionLabel) {
  // The cards are drawn once the monitors are known, a moment after the tab shows.
  await waitFor(`the row ${rowLabel} in ${scope}`, () => app.script(`
    const [scope, rowLabel] = arguments;
    const box = document.querySelector(scope);
    const row = [...(box?.querySelectorAll('.setting-row') ?? [])]
      .find((r) => r.querySelector('.setting-label').textContent === rowLabel);
    const btn = row?.querySelector('.select-btn');
    if (!btn) return false;
    btn.click();
    return true;`, scope, rowLabel));
  const picked = await waitFor(`the option ${optionLabel}`, () => app.script(`
    const row = [...document.querySelectorAll('.select-popup .row')].find((r) => r.textContent === arguments[0]);
    if (!row) return false;
    row.click();
    return true;`, optionLabel), 3000, 50);
  await sleep(50);
  return picked;
}

/** The same on the screen card at this position (0 is the first). */
export const choose = (app, cardIndex, rowLabel, optionLabel) =>
  chooseIn(app, `#screens-body > .screen-card:nth-of-type(${cardIndex + 1})`, rowLabel, optionLabel);

/** Clicks a colour swatch of a card by its name ("Chroma green"). */
export function clickSwatch(app, cardIndex, name) {
  return app.script(`
    const card = document.querySelectorAll('#screens-body .screen-card')[arguments[0]];
    const swatch = [...card.querySelectorAll('.swatch')].find((s) => s.title === arguments[1]);
    if (!swatch) return false;
    swatch.click();
    return true;`, cardIndex, name);
}

/** The toolbar and tab buttons the screen manager drives. */
export const buttons = (app) => app.script(`return {
  output: document.getElementById('btn-output').getAttribute('aria-pressed'),
  start: document.getElementById('btn-screens-start').disabled,
  stop: document.getElementById('btn-screens-stop').disabled,
  status: document.getElementById('screens-status').hidden ? null : document.getElementById('screens-status').textContent,
};`);

/** Emits an event from the current page through its own bridge. */
export const emitFromPage = (app, name, payload) => app.driver.executeAsyncScript(
  `const [name, payload, done] = arguments;
   window.vesperlumen.emit(name, payload).then(() => done(null), (e) => done(String(e)));`, name, payload);

/**
 * The stream window turned on in its card and opened with "Output", as the operator
 * does; the driver goes back to the control window. Answers the stream window's handle.
 */
export async function openStreamWindow(app) {
  const control = await app.driver.getWindowHandle();
  await openScreensTab(app);
  await choose(app, 1, 'Use this window', 'Yes');
  await app.script("document.getElementById('btn-output').click()");
  const stream = await switchToLabel(app, 'out-stream');
  await app.driver.switchTo().window(control);
  return stream;
}
