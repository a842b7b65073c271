// An output window renews its page after many slides: a fresh copy of the page in
// a new web process loads behind the shown one while slides keep coming, takes
// over with the live slide on it, and the old process ends. The window keeps its
// size, the control window keeps the keyboard, and the slides after it show.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { launch, stopAll } from './harness.js';
import { makeVideo } from './output-support.js';
import { choose, openScreensTab } from './screens-support.js';
import { activeWindowName, scriptIn, songLive, switchToLabel, waitFor } from './support.js';
import { webProcesses } from '../../bench/e2e/web-process-memory.js';

after(stopAll);

const alive = (pid) => fs.existsSync(`/proc/${pid}`);

async function streamHandles(app) {
  const handles = [];
  const back = await app.driver.getWindowHandle();
  for (const handle of await app.driver.getAllWindowHandles()) {
    if (await scriptIn(app, handle, back, 'return window.vesperlumen?.label ?? null') === 'out-stream') handles.push(handle);
  }
  return handles;
}

test('the stream window takes a fresh page after many slides and goes on showing the live slide', async () => {
  const app = await launch();
  try {
    const main = await app.driver.getWindowHandle();
    await openScreensTab(app);
    await choose(app, 1, 'Use this window', 'Yes');
    await songLive(app);
    const before = new Set(webProcesses(app));
    await app.script("document.getElementById('btn-output').click()");
    const first = await switchToLabel(app, 'out-stream');
    const [oldPid] = webProcesses(app).filter((pid) => !before.has(pid));
    assert.ok(oldPid, 'the stream window has a web process of its own');
    const firstLine = () => scriptIn(app, first, main, "return document.querySelector('.layer-lyrics .line')?.textContent ?? null");
    await waitFor('the song on the stream window', async () => (await firstLine()) === 'Morning light is on the hill,');

    // Many steps with real keys, as hours of songs and passages would bring; the
    // renewal happens while they go on. An even number ends on the first verse.
    const steps = Array.from({ length: 20 }, () => ['Right', 'Left']).flat();
    for (let round = 0; round < 14; round++) app.x11('xdotool', ['key', '--delay', '20', ...steps]);
    await waitFor('the old web process to end', () => !alive(oldPid), 60000, 200);

    const handles = await streamHandles(app);
    assert.equal(handles.length, 1, 'one page left in the stream window');
    assert.notEqual(handles[0], first, 'a new page');
    assert.equal(webProcesses(app).filter((pid) => !before.has(pid)).length, 1, 'one web process for the stream window');
    const shown = () => scriptIn(app, handles[0], main, "return document.querySelector('.layer-lyrics .line')?.textContent ?? null");
    await waitFor('the live slide on the new page', async () => (await shown()) === 'Morning light is on the hill,');
    assert.deepEqual(await scriptIn(app, handles[0], main, 'return [window.innerWidth, window.innerHeight]'), [1920, 1080]);
    assert.equal(activeWindowName(app), 'VesperLumen', 'the control window keeps the keyboard');

    // The operator steps on with a real key: the new page shows the next slide.
    app.x11('xdotool', ['key', 'Right']);
    await waitFor('the chorus on the new page', async () => (await shown()) === 'Sing, my heart, sing,');
    console.log('# screenshot after the renewal:', await app.screenshot('output-renewal'));
    assert.doesNotMatch(fs.readFileSync(`${app.appDir}/logs/vesperlumen.log`, 'utf8'), /not renewed/);

    // The operator brings the stream window forward and presses Escape: its new page has the keyboard there.
    const streamWindow = app.x11('xdotool', ['search', '--name', '^VesperLumen Stream$']).trim().split('\n')[0];
    app.x11('xdotool', ['windowactivate', '--sync', streamWindow]);
    app.x11('xdotool', ['key', 'Escape']);
    await waitFor('the stream window to close', async () => (await app.driver.getAllWindowHandles()).length === 1);
  } finally {
    await app.stop();
  }
});

// Sends `count` states like `template` from the control window, each with its own first line.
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

// In an output page: the moving background's time, read with the clock.
const BACKGROUND_TIME = `
  const v = [...document.querySelectorAll('.stage-bg video')].at(-1);
  return v && !v.paused ? { time: v.currentTime, at: Date.now() } : null;`;

test('a moving background carries on from where it was when the new page takes over', async () => {
  let video;
  const app = await launch({ prepare: (dir) => { video = makeVideo(`${dir}-fixtures`, 'waves.webm', 90); } });
  try {
    const main = await app.driver.getWindowHandle();
    const [{ item }] = await app.call('import_media_paths', { paths: [video] });
    // The moving background as the operator's default background, then a song live on the stream window.
    await app.script(`localStorage.setItem('display', JSON.stringify({ bgMode: 'media', bgMedia: arguments[0], bgDim: 0, bgFit: 'cover' }))`, item.id);
    await app.driver.navigate().refresh();
    await waitFor('the control page', () => app.script("return document.readyState === 'complete' && Boolean(document.getElementById('tab-songs'))"), 30000);
    await openScreensTab(app);
    await choose(app, 1, 'Use this window', 'Yes');
    await songLive(app);
    await app.script("document.getElementById('btn-output').click()");
    const first = await switchToLabel(app, 'out-stream');
    await app.script("window.vesperlumen.listen('output:state', (e) => { window.__last = e.payload; })");
    await app.driver.switchTo().window(main);
    app.x11('xdotool', ['key', '--delay', '100', 'Right', 'Left']);
    const live = await waitFor('the live state', () => scriptIn(app, first, main, 'return window.__last ?? null'));
    // Played a while: a background started again on the new page would be far behind.
    const before = await waitFor('the moving background to play a while', async () => {
      const t = await scriptIn(app, first, main, BACKGROUND_TIME);
      return t && t.time > 15 ? t : null;
    }, 40000, 250);

    // The control window's own state, sent again with new words (the same background) until the page renews.
    await app.driver.manage().setTimeouts({ script: 120000 });
    assert.equal(await app.driver.executeAsyncScript(SEND, 560, live), true);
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
    assert.doesNotMatch(fs.readFileSync(`${app.appDir}/logs/vesperlumen.log`, 'utf8'), /not renewed/);
  } finally {
    await app.stop();
  }
});
