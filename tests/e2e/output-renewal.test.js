// An output window renews its page after many slides: a fresh copy of the page in
// a new web process loads unseen while slides keep coming, takes over with the live
// slide on it, and the old process ends. The window keeps its size, the control
// window keeps the keyboard, the next steps show, and a moving background carries on.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { launch, stopAll } from './harness.js';
import { makeVideo } from './output-support.js';
import { choose, openScreensTab } from './screens-support.js';
import { activeWindowName, patience, scriptIn, songLive, switchToLabel, waitFor } from './support.js';
import { webProcesses } from '../../bench/e2e/web-process-memory.js';

after(stopAll);

const alive = (pid) => fs.existsSync(`/proc/${pid}`);
const FIRST_LINE = "return document.querySelector('.layer-lyrics .line')?.textContent ?? null";

async function streamHandles(app) {
  const handles = [];
  const back = await app.driver.getWindowHandle();
  for (const handle of await app.driver.getAllWindowHandles()) {
    if (await scriptIn(app, handle, back, 'return window.vesperlumen?.label ?? null') === 'out-stream') handles.push(handle);
  }
  return handles;
}

// "Morning Light" live on the stream window, through the Songs tab and Output; answers
// the windows, the stream window's web process, and the state the control window sends
// it (read in the stream page after a step forward and back).
async function songOnStream(app) {
  const main = await app.driver.getWindowHandle();
  await openScreensTab(app);
  await choose(app, 1, 'Use this window', 'Yes');
  await songLive(app);
  const before = new Set(webProcesses(app));
  await app.script("document.getElementById('btn-output').click()");
  const first = await switchToLabel(app, 'out-stream');
  await app.script("window.vesperlumen.listen('output:state', (e) => { window.__last = e.payload; })");
  await app.driver.switchTo().window(main);
  await waitFor('the song on the stream window', async () => (await scriptIn(app, first, main, FIRST_LINE)) === 'Morning light is on the hill,');
  const [oldPid] = webProcesses(app).filter((pid) => !before.has(pid));
  assert.ok(oldPid, 'the stream window has a web process of its own');
  app.x11('xdotool', ['key', '--delay', '100', 'Right', 'Left']);
  const live = await waitFor('the live state', async () => {
    const state = await scriptIn(app, first, main, 'return window.__last ?? null');
    return state?.columns?.[0]?.lines?.[0]?.text === 'Morning light is on the hill,' ? state : null;
  });
  return { main, first, oldPid, before, live };
}

// Sends `count` states like `template` from the control window, each with its own first
// line, as many slides of a long service would come.
const SEND = `
  const [count, template, done] = arguments;
  (async () => {
    const api = await import('app://localhost/js/api.js');
    for (let s = 0; s < count; s++) {
      const state = structuredClone(template);
      state.columns[0].lines[0].text = 'Slide ' + s;
      await api.emitTo('out-stream', 'output:state', state);
    }
    return true;
  })().then(done, (e) => done(String(e)));`;

async function sendSlides(app, count, template) {
  await app.driver.manage().setTimeouts({ script: patience(120000) });
  assert.equal(await app.driver.executeAsyncScript(SEND, count, template), true);
}

const notRenewed = (app) => /not renewed/.test(fs.readFileSync(`${app.appDir}/logs/vesperlumen.log`, 'utf8'));

test('the stream window takes a fresh page after many slides and goes on showing the live slide', async () => {
  const app = await launch();
  try {
    const { main, first, oldPid, before, live } = await songOnStream(app);
    await sendSlides(app, 560, live);
    await waitFor('the old web process to end', () => !alive(oldPid), 60000, 200);

    const handles = await streamHandles(app);
    assert.equal(handles.length, 1, 'one page left in the stream window');
    assert.notEqual(handles[0], first, 'a new page');
    assert.equal(webProcesses(app).filter((pid) => !before.has(pid)).length, 1, 'one web process for the stream window');
    const shown = () => scriptIn(app, handles[0], main, FIRST_LINE);
    // The new page asked the control window for the live slide; the last of the test's own may have followed it.
    assert.ok(['Morning light is on the hill,', 'Slide 559'].includes(await shown()), await shown());
    assert.deepEqual(await scriptIn(app, handles[0], main, 'return [window.innerWidth, window.innerHeight]'), [1920, 1080]);
    assert.equal(activeWindowName(app), 'VesperLumen', 'the control window keeps the keyboard');

    // The operator steps on with real keys: the new page shows the slides.
    app.x11('xdotool', ['key', 'Right']);
    await waitFor('the chorus on the new page', async () => (await shown()) === 'Sing, my heart, sing,');
    app.x11('xdotool', ['key', 'Left']);
    await waitFor('the first verse again', async () => (await shown()) === 'Morning light is on the hill,');
    console.log('# screenshot after the renewal:', await app.screenshot('output-renewal'));
    assert.equal(notRenewed(app), false);

    // The operator brings the stream window forward and presses Escape: its new page has the keyboard there.
    const streamWindow = app.x11('xdotool', ['search', '--name', '^VesperLumen Stream$']).trim().split('\n')[0];
    app.x11('xdotool', ['windowactivate', '--sync', streamWindow]);
    app.x11('xdotool', ['key', 'Escape']);
    await waitFor('the stream window to close', async () => (await app.driver.getAllWindowHandles()).length === 1);
  } finally {
    await app.stop();
  }
});

// In an output page: the moving background's time, read with the clock.
const BACKGROUND_TIME = `
  const v = [...document.querySelectorAll('.stage-bg video')].at(-1);
  return v && !v.paused ? { time: v.currentTime, at: Date.now() } : null;`;

test('a moving background carries on from where it was when the new page takes over', async () => {
  let video;
  const app = await launch({ prepare: (dir) => { video = makeVideo(`${dir}-fixtures`, 'waves.webm', 90); } });
  try {
    const [{ item }] = await app.call('import_media_paths', { paths: [video] });
    // The moving background as the operator's default background.
    await app.script(`localStorage.setItem('display', JSON.stringify({ bgMode: 'media', bgMedia: arguments[0], bgDim: 0, bgFit: 'cover' }))`, item.id);
    await app.driver.navigate().refresh();
    await waitFor('the control page', () => app.script("return document.readyState === 'complete' && Boolean(document.getElementById('tab-songs'))"), 30000);
    const { main, first, live } = await songOnStream(app);
    // Played a while: a background started again on the new page would be far behind.
    const before = await waitFor('the moving background to play a while', async () => {
      const t = await scriptIn(app, first, main, BACKGROUND_TIME);
      return t && t.time > 15 ? t : null;
    }, 40000, 250);

    // The control window's own state with new words (the same background) until the page renews.
    await sendSlides(app, 560, live);
    const handle = await waitFor('the new page', async () => {
      const handles = await streamHandles(app);
      return handles.length === 1 && handles[0] !== first ? handles[0] : null;
    }, 60000, 200);

    // Where the old page's background was, and at most where it could have got to since
    // (it falls behind the clock while the page is busy, never ahead).
    const now = await waitFor('the background on the new page', () => scriptIn(app, handle, main, BACKGROUND_TIME));
    const latest = before.time + (now.at - before.at) / 1000;
    assert.ok(now.time >= before.time && now.time <= latest + 0.5,
      `the background at ${now.time} s on the new page; it was at ${before.time} s, at most ${latest} s by now`);
    assert.equal(notRenewed(app), false);
  } finally {
    await app.stop();
  }
});
