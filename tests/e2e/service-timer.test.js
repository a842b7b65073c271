// The service timer run from its strip in the Live pane, counting by itself on
// the stream window through the timer layer of the "Stage display" theme, and
// stopped at its full length after a restart.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launch, stopAll } from './harness.js';
import { choose as chooseOnCard, openScreensTab } from './screens-support.js';
import {
  activateControlWindow, choose, controlWindowToFront, openTab, pageToScreen, pressKeys, scriptIn, switchToLabel, typeText,
  waitFor,
} from './support.js';

after(stopAll);

const STRIP = '#events-panes .timer-strip';
const strip = (app) => app.script(`const s = document.querySelector(arguments[0]);
  return { value: s.querySelector('.timer-value').textContent, done: s.querySelector('.timer-value').classList.contains('done'),
    start: s.querySelector('.timer-controls .btn.primary').textContent, open: !s.querySelector('.timer-controls').hidden,
    minutes: s.querySelector('.timer-minutes').value, minutesShown: !s.querySelector('.timer-minutes-wrap').hidden,
    expanded: s.querySelector('.timer-toggle').getAttribute('aria-expanded') };`, STRIP);
// A PNG of the stream window, raised above the maximized control window until it shows.
function streamShot(app) {
  const id = app.x11('xdotool', ['search', '--name', '^VesperLumen Stream$']).trim().split('\n')[0];
  const dir = path.join(os.tmpdir(), 'vl-e2e-shots');
  fs.mkdirSync(dir, { recursive: true });
  const file = path.join(dir, 'service-timer-stream.png');
  const env = { ...process.env, DISPLAY: app.display };
  return waitFor('the stream window on top', () => {
    app.x11('xdotool', ['windowraise', id]);
    execFileSync('import', ['-window', id, file], { env, timeout: 15000 });
    return Number(execFileSync('convert', [file, '-format', '%[fx:maxima]', 'info:']).toString()) > 0.5 && file;
  });
}
const seconds = (text) => text.split(':').reduce((sum, part) => sum * 60 + Number(part), 0);

// A real press on the element the page expression names, held until the running
// timer has ticked on, then let go: an operator's click that spans a tick.
async function pressAcrossTick(app, expression) {
  await controlWindowToFront(app);
  const at = await app.script(`const r = (${expression}).getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2];`);
  const [x, y] = (await pageToScreen(app))(...at);
  await app.script("window.__pressed = null; document.addEventListener('mousedown', () => { window.__pressed = true; }, { capture: true, once: true })");
  app.x11('xdotool', ['mousemove', '--sync', String(x), String(y), 'mousedown', '1']);
  try {
    await waitFor('the press in the page', () => app.script('return window.__pressed'));
    const pressedAt = (await strip(app)).value;
    await waitFor('a tick while the press is held', async () => (await strip(app)).value !== pressedAt);
  } finally {
    app.x11('xdotool', ['mouseup', '1']);
  }
}

// Real key presses into the minutes field, left with Tab as an operator would.
async function typeMinutes(app, text) {
  await app.driver.findElement({ css: `${STRIP} .timer-minutes` }).click();
  await waitFor('the minutes field focused', () => app.script(
    'return document.activeElement === document.querySelector(arguments[0])', `${STRIP} .timer-minutes`));
  pressKeys(app, 'ctrl+a');
  typeText(app, text);
  await waitFor(`"${text}" typed`, () => app.script(
    'return document.querySelector(arguments[0]).value === arguments[1]', `${STRIP} .timer-minutes`, text));
  pressKeys(app, 'Tab');
  await waitFor('the field left', () => app.script(
    'return document.activeElement !== document.querySelector(arguments[0])', `${STRIP} .timer-minutes`));
}

test('the service timer counts on the stream window by itself and starts stopped after a restart', async () => {
  let app = await launch({ keepDataHome: true });
  const { dataHome } = app;
  try {
    const main = await app.driver.getWindowHandle();
    await openScreensTab(app);
    await chooseOnCard(app, 1, 'Use this window', 'Yes');
    await chooseOnCard(app, 1, 'Theme', 'Stage display');
    await openTab(app, 'events');
    await app.script("document.getElementById('btn-output').click()");
    const stream = await switchToLabel(app, 'out-stream');
    await app.driver.switchTo().window(main);
    const onStream = () => scriptIn(app, stream, main, "return document.querySelector('.layer-timer .layer-text')?.textContent ?? null");
    await waitFor('the timer layer on the stream window', async () => (await onStream()) === '05:00');

    // Closed at first; the header opens the controls.
    assert.deepEqual(await strip(app), {
      value: '05:00', done: false, start: 'Start', open: false, minutes: '5', minutesShown: true, expanded: 'false',
    });
    await app.driver.findElement({ css: `${STRIP} .timer-toggle` }).click();
    await waitFor('the controls', async () => (await strip(app)).open);
    await activateControlWindow(app);

    await typeMinutes(app, '0');
    assert.equal((await strip(app)).minutes, '5', 'out of range: the duration stays');
    await typeMinutes(app, '1441');
    assert.equal((await strip(app)).minutes, '5');
    await typeMinutes(app, '2');
    await waitFor('two minutes on the stream window', async () => (await onStream()) === '02:00');
    assert.equal((await strip(app)).value, '02:00');

    // Started: the stream window counts down with nothing more sent to it.
    // A real click reaches the page a moment after WebDriver has sent it.
    await app.driver.findElement({ css: `${STRIP} .timer-controls .btn.primary` }).click();
    await waitFor('the timer started', async () => (await strip(app)).start === 'Pause');
    await waitFor('the stream window counting', async () => seconds(await onStream()) <= 118, 10000);
    const later = seconds(await onStream());
    await waitFor('it keeps counting', async () => seconds(await onStream()) < later, 5000);
    console.log('# the strip counting:', await app.screenshot('service-timer-strip'));
    console.log('# the stream window counting:', await streamShot(app));

    // Paused by a press that spans a tick of the running countdown.
    await pressAcrossTick(app, `document.querySelector('${STRIP} .timer-controls .btn.primary')`);
    const paused = await waitFor('the timer paused', async () => {
      const now = await strip(app);
      return now.start === 'Resume' ? now : null;
    });
    await waitFor('the stream window paused where the strip is', async () => (await onStream()) === paused.value);
    assert.equal((await strip(app)).value, paused.value, 'a paused timer stays');

    // A stopwatch: stopped at zero, keeps the duration, counts up.
    // The option's click, like the button's, reaches the page a moment later.
    const chosen = (what, minutesShown) => waitFor(what, async () => {
      const now = await strip(app);
      return now.minutesShown === minutesShown ? now : null;
    });
    await choose(app, 'Timer type', 'Stopwatch', STRIP);
    const watch = await chosen('the stopwatch chosen', false);
    assert.deepEqual([watch.value, watch.start, watch.minutesShown], ['00:00', 'Start', false]);
    await waitFor('the stream window reset', async () => (await onStream()) === '00:00');
    await app.driver.findElement({ css: `${STRIP} .timer-controls .btn.primary` }).click();
    await waitFor('the stopwatch counting on the stream window', async () => seconds(await onStream()) >= 2, 10000);

    // Back to a running countdown of the same two minutes, picked in the open list
    // by a press that spans a tick of the running stopwatch, then a restart.
    await app.script(`document.querySelector('${STRIP} .select-btn[aria-label="Timer type"]').click()`);
    const countdownRow = "[...document.querySelectorAll('.select-popup .row')].find((r) => r.textContent === 'Countdown')";
    await waitFor('the list of timer types', () => app.script(`return !!${countdownRow}`));
    await pressAcrossTick(app, countdownRow);
    assert.equal((await chosen('the countdown chosen', true)).value, '02:00');
    await app.driver.findElement({ css: `${STRIP} .timer-controls .btn.primary` }).click();
    await waitFor('running again', async () => (await strip(app)).value !== '02:00', 5000);
    // The running digits in the strip's header fold it and open it again, also
    // when the press spans a tick.
    for (const expanded of ['false', 'true']) {
      await pressAcrossTick(app, `document.querySelector('${STRIP} .timer-value')`);
      await waitFor(`the strip ${expanded === 'true' ? 'open' : 'folded'}`, async () => (await strip(app)).expanded === expanded);
    }
  } finally {
    await app.stop();
  }

  app = await launch({ dataHome });
  try {
    await waitFor('the strip after the restart', async () => (await strip(app).catch(() => null))?.value === '02:00');
    const restarted = await strip(app);
    assert.deepEqual([restarted.start, restarted.open, restarted.minutes], ['Start', true, '2'],
      'stopped at its full length; the strip stays open');
  } finally {
    await app.stop();
  }
});

test('a countdown that has run out offers Start, and one press runs it again from its full length', async () => {
  const app = await launch();
  try {
    // A three-second countdown laid in the stored settings; the page reads them when it starts.
    await app.script(`localStorage.setItem('serviceTimer', JSON.stringify({ mode: 'down', durationMs: 3000 }));
      localStorage.setItem('timerOpen', '1');
      location.reload();`);
    await waitFor('the strip after the reload', async () => (await strip(app).catch(() => null))?.value === '00:03');
    // The strip redraws its controls as it ticks: a button found just before a
    // redraw is gone when clicked, and is looked up again.
    const pressStart = () => waitFor('a click on the strip\'s first button', async () => {
      try {
        await app.driver.findElement({ css: `${STRIP} .timer-controls .btn.primary` }).click();
        return true;
      } catch (error) {
        if (error.name === 'NoSuchElementError' || error.name === 'StaleElementReferenceError') return false;
        throw error;
      }
    });
    // A real click reaches the page a moment after WebDriver has sent it.
    const started = (what) => waitFor(what, async () => {
      const now = await strip(app);
      return now.start === 'Pause' ? now : null;
    });
    await pressStart();
    await started('the countdown started');
    await waitFor('the countdown to run out', async () => (await strip(app)).done, 15000);
    const finished = await strip(app);
    assert.deepEqual([finished.value, finished.start], ['00:00', 'Start'], 'at 00:00 the button offers what one press does');

    await pressStart();
    const again = await started('the countdown started again');
    assert.ok(!again.done && seconds(again.value) > 0, `running again from 3 seconds: ${again.value}`);
    await waitFor('it runs out again', async () => (await strip(app)).done, 15000);
  } finally {
    await app.stop();
  }
});
