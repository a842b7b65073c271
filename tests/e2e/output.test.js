// Output and stream windows in the real program: the state protocol, fitted text,
// Escape, and what an output window may call.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { Key } from 'selenium-webdriver';
import { launch, stopAll } from './harness.js';
import {
  MEASURE, collectEvents, labelsOpen, linesInside, liveState, makePicture, makeVideo, seenEvents,
} from './output-support.js';
import { sleep, switchToLabel, waitFor } from './support.js';

after(stopAll);

// The start keeps only library files that have a row, so fixtures come in through the import.
async function imported(app, file) {
  const [{ item, error }] = await app.call('import_media_paths', { paths: [file] });
  if (!item) throw new Error(error);
  return item;
}

async function sendState(app, mainHandle, label, state) {
  await app.driver.switchTo().window(mainHandle);
  await app.api('emitTo', label, 'output:state', state);
}

test('the stream window announces itself, then draws a fitted slide over a picture', async () => {
  let picture;
  const app = await launch({ prepare: (dir) => { picture = makePicture(`${dir}-fixtures`); } });
  try {
    const main = await app.driver.getWindowHandle();
    await collectEvents(app, ['output:ready', 'screen:closed']);
    assert.equal(await app.call('open_stream_window'), null);
    await waitFor('output:ready', async () => (await seenEvents(app)).some((e) => e.name === 'output:ready'));
    const ready = (await seenEvents(app)).find((e) => e.name === 'output:ready');
    assert.deepEqual(ready.payload, { label: 'out-stream' });

    const url = await app.api('convertFileSrc', (await imported(app, picture)).path);
    const state = liveState({ background: { kind: 'image', url, dim: 20, fit: 'cover', color: '#000000', text: null } });
    await sendState(app, main, 'out-stream', state);

    await switchToLabel(app, 'out-stream');
    assert.equal(await app.script('return document.title'), 'VesperLumen Output');
    const big = await waitFor('the slide', async () => {
      const m = await app.script(MEASURE);
      return m.lines.length === 3 && m.background[0]?.loaded ? m : null;
    });
    assert.equal(big.hidden, false);
    assert.ok(linesInside(big), JSON.stringify(big));
    assert.ok(big.boxes.every((b) => b.fits), JSON.stringify(big.boxes));
    assert.ok(big.boxes[0].font > 60, `font ${big.boxes[0].font}`);
    await sleep(500);  // the slide's fade
    console.log('screenshot 1920x1080:', await app.screenshot('stream-1920'));

    // The same slide in a 1280x720 stage: fitted again, smaller, still inside.
    await app.script(`const s = document.getElementById('stage');
      s.style.inset = 'auto'; s.style.left = '0'; s.style.top = '0'; s.style.width = '1280px'; s.style.height = '720px';`);
    const small = await waitFor('the refit', async () => {
      const m = await app.script(MEASURE);
      return m.stage.width === 1280 && m.boxes[0].font < big.boxes[0].font ? m : null;
    });
    assert.ok(linesInside(small), JSON.stringify(small));
    assert.ok(small.boxes.every((b) => b.fits), JSON.stringify(small.boxes));
    await sleep(800);  // let the window repaint before the screen is read
    console.log('screenshot 1280x720:', await app.screenshot('stream-1280'));

    // Black hides the stage and keeps the picture; back again shows the same slide.
    await sendState(app, main, 'out-stream', { ...state, black: true });
    await switchToLabel(app, 'out-stream');
    await waitFor('black', async () => (await app.script(MEASURE)).hidden);
    await sendState(app, main, 'out-stream', state);
    await switchToLabel(app, 'out-stream');
    const back = await waitFor('back from black', async () => {
      const m = await app.script(MEASURE);
      return m.hidden ? null : m;
    });
    assert.equal(back.lines.length, 3);
    assert.equal(back.background.length, 1);
  } finally {
    await app.stop();
  }
});

test('a video item plays with sound, obeys the control window and reports to it', async () => {
  let video;
  const app = await launch({ prepare: (dir) => { video = makeVideo(`${dir}-fixtures`); } });
  try {
    const main = await app.driver.getWindowHandle();
    await collectEvents(app, ['output:ready', 'output:video-state']);
    await app.call('open_stream_window');
    await waitFor('output:ready', async () => (await seenEvents(app)).some((e) => e.name === 'output:ready'));
    const clip = await imported(app, video);
    const url = await app.api('convertFileSrc', clip.path);
    const item = { kind: 'video', url, poster: '', dim: 0, fit: 'contain', color: '#000000', text: null,
      once: true, mediaId: clip.id, autoplay: true, loop: false };
    await sendState(app, main, 'out-stream', liveState({ lines: null, background: item }));

    const states = async () => (await seenEvents(app)).filter((e) => e.name === 'output:video-state').map((e) => e.payload);
    const playing = await waitFor('the video to play', async () => (await states()).find((s) => s.playing && s.time > 0));
    assert.equal(playing.label, 'out-stream');
    assert.equal(playing.mediaId, clip.id);
    assert.equal(playing.muted, false, 'started with sound');
    assert.ok(playing.duration > 1.5 && playing.duration < 2.5, String(playing.duration));

    await app.api('emitTo', 'out-stream', 'output:video', { type: 'toggle' });
    await waitFor('the pause', async () => {
      const last = (await states()).at(-1);
      return last && last.playing === false && !last.ended;
    });
    await app.api('emitTo', 'out-stream', 'output:video', { type: 'volume', value: 0 });
    await waitFor('the mute', async () => (await states()).at(-1)?.muted === true);

    // Another background releases the item and says so.
    await sendState(app, main, 'out-stream', liveState());
    const gone = await waitFor('gone', async () => (await states()).find((s) => s.gone));
    assert.deepEqual(gone, { gone: true, label: 'out-stream' });

    // A moving background loops silently, and pauses while the screen is black.
    const moving = { kind: 'video', url, poster: '', dim: 40, fit: 'cover', color: '#000000', text: null };
    const videoNow = async () => {
      await switchToLabel(app, 'out-stream');
      return app.script(`const v = [...document.querySelectorAll('.stage-bg video')].at(-1);
        return v && { paused: v.paused, muted: v.muted, loop: v.loop, layers: document.querySelectorAll('.stage-bg .bg-layer').length };`);
    };
    await sendState(app, main, 'out-stream', liveState({ background: moving }));
    const bgPlaying = await waitFor('the background video', async () => {
      const v = await videoNow();
      return v && !v.paused && v.layers === 1 ? v : null;
    });
    assert.deepEqual([bgPlaying.muted, bgPlaying.loop], [true, true]);
    await sendState(app, main, 'out-stream', liveState({ background: moving, black: true }));
    await waitFor('paused on black', async () => (await videoNow())?.paused);
    await sendState(app, main, 'out-stream', liveState({ background: moving }));
    await waitFor('playing again', async () => (await videoNow())?.paused === false);
  } finally {
    await app.stop();
  }
});

test('Escape in an output window closes every output window and only those', async () => {
  const app = await launch();
  try {
    await collectEvents(app, ['screen:closed']);
    const [monitor] = await app.call('list_monitors');
    await app.call('open_screen', { label: `out-${monitor.index}`, x: monitor.x, y: monitor.y });
    await app.call('open_stream_window');
    await waitFor('both windows', async () => (await labelsOpen(app)).length === 3);
    await switchToLabel(app, `out-${monitor.index}`);
    // Full screen on its monitor.
    await waitFor('full screen', async () => {
      const [w, h] = await app.script('return [innerWidth, innerHeight]');
      return w === monitor.width && h === monitor.height;
    });
    await switchToLabel(app, 'out-stream');
    await waitFor('the page to listen', () => app.script("return document.readyState === 'complete'"));
    await sleep(300);
    // The window goes away while the key is being answered.
    await app.driver.actions().sendKeys(Key.ESCAPE).perform().catch(() => {});

    const handles = await waitFor('the windows to close', async () => {
      const h = await app.driver.getAllWindowHandles();
      return h.length === 1 ? h : null;
    });
    await app.driver.switchTo().window(handles[0]);
    assert.equal(await app.script('return window.vesperlumen.label'), 'main');
    const closed = await waitFor('screen:closed twice', async () => {
      const seen = (await seenEvents(app)).filter((e) => e.name === 'screen:closed');
      return seen.length >= 2 ? seen : null;
    });
    assert.deepEqual(closed.map((e) => e.payload).sort(), [`out-${monitor.index}`, 'out-stream']);
  } finally {
    await app.stop();
  }
});

test('an output window may end the presentation but not read the library', async () => {
  const app = await launch();
  try {
    await app.call('open_stream_window');
    await switchToLabel(app, 'out-stream');
    await assert.rejects(app.call('list_media'), /not|allowed|permission/i);
    await assert.rejects(app.call('open_stream_window'), /not|allowed|permission/i);
    await app.call('close_all_screens').catch(() => {});  // the window goes while answering
    await waitFor('the window to close', async () => (await app.driver.getAllWindowHandles()).length === 1);
  } finally {
    await app.stop();
  }
});

test('identification shows the screen number and closes by itself', async () => {
  const app = await launch({ closeDelayMs: 20000 });  // long enough to be looked at on a slow machine
  try {
    assert.equal(await app.call('identify_screens'), null);
    await switchToLabel(app, 'id-0');
    // The page's module writes the number once it has run.
    await waitFor('the screen number', async () => (await app.script("return document.getElementById('number').textContent")) === '1');
    assert.equal(await app.script('return document.title'), 'Screen');
    const main = (await app.driver.getAllWindowHandles())[0];
    await waitFor('the overlay to close', async () => (await app.driver.getAllWindowHandles()).length === 1, 30000);
    await app.driver.switchTo().window(main).catch(() => {});
  } finally {
    await app.stop();
  }
});
