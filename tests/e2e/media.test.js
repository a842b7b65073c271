// The media library as an operator meets it: files imported through the native
// file chooser and by a real drag from another program, thumbnails made in the
// page, a file the web view cannot play removed with its message, an MP4 of
// sound only kept as audio, a picture set as the default background on the
// stream window, a video item played there with sound and followed by the
// player, its Repeat button, and a delete that names its uses.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Key } from 'selenium-webdriver';
import { launch, stopAll } from './harness.js';
import { choose, openScreensTab } from './screens-support.js';
import {
  activateControlWindow, clickElement, keys, openTab, patience, pressKeys, scriptIn, switchToLabel, waitFor,
} from './support.js';
import { eventNames, revisitEventsTab, waitRunSheet } from './events-support.js';

const here = path.dirname(fileURLToPath(import.meta.url));
let app;
let main;
let sources;

function ffmpeg(...args) {
  execFileSync('ffmpeg', ['-loglevel', 'error', '-y', ...args], { stdio: ['ignore', 'ignore', 'pipe'], timeout: 120000 });
}

// The JPEG with an Exif orientation put in after its start marker, as cameras store a turned photo.
function withOrientation(jpeg, orientation) {
  const tiff = [0x4d, 0x4d, 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, orientation, 0, 0, 0, 0, 0, 0];
  const payload = Buffer.concat([Buffer.from('Exif\0\0', 'latin1'), Buffer.from(tiff)]);
  const marker = Buffer.from([0xff, 0xe1, (payload.length + 2) >> 8, (payload.length + 2) & 0xff]);
  return Buffer.concat([jpeg.subarray(0, 2), marker, payload, jpeg.subarray(2)]);
}

// Every kind the library takes, and one file that only looks like a video.
function makeSources(dir) {
  const at = (name) => path.join(dir, name);
  // Stored on its side (red in the stored top left corner); upright it is a portrait with red at the top right.
  execFileSync('convert', ['-size', '1200x800', 'xc:#2040c0', '-fill', '#e01010', '-draw', 'rectangle 0,0 299,199',
    '-quality', '95', at('stored.jpg')]);
  fs.writeFileSync(at('Turned photo.jpg'), withOrientation(fs.readFileSync(at('stored.jpg')), 6));
  execFileSync('convert', ['-size', '640x480', 'gradient:#2255aa-#aa5522', at('Hills.png')]);
  execFileSync('convert', ['-size', '300x2400', 'xc:#22aa55', at('Tall banner.jpg')]);
  ffmpeg('-f', 'lavfi', '-i', 'testsrc=size=320x240:rate=25', '-f', 'lavfi', '-i', 'sine=frequency=330:duration=6',
    '-t', '6', '-c:v', 'libvpx', '-threads', '1', '-b:v', '300k', '-c:a', 'libopus', at('Waves.webm'));
  ffmpeg('-f', 'lavfi', '-i', 'testsrc2=size=320x240:rate=25', '-t', '3', '-c:v', 'libx264', '-pix_fmt', 'yuv420p', at('Countdown.mp4'));
  ffmpeg('-f', 'lavfi', '-i', 'sine=frequency=440:duration=2', '-c:a', 'libopus', at('Tone.ogg'));
  // Sound only, in an MP4 of the brand "isom" as ffmpeg writes it: the content test takes it for a video.
  ffmpeg('-f', 'lavfi', '-i', 'sine=frequency=520:duration=3', '-c:a', 'aac', at('Sermon.mp4'));
  const fake = Buffer.alloc(64 * 1024, 0x5a);
  Buffer.from([0, 0, 0, 0x18, ...Buffer.from('ftypisom'), 0, 0, 2, 0, ...Buffer.from('isomiso2')]).copy(fake);
  fs.writeFileSync(at('Broken.mp4'), fake);
  return at;
}

before(async () => {
  sources = makeSources(fs.mkdtempSync(path.join(os.tmpdir(), 'vl-media-src-')));
  app = await launch();
  main = await app.driver.getWindowHandle();
});

after(async () => {
  if (app) await app.stop();
  await stopAll();
  fs.rmSync(path.dirname(sources('x')), { recursive: true, force: true });
});

const mediaDir = () => path.join(app.appDir, 'media');
const status = () => app.script("const s = document.getElementById('media-status'); return s.hidden ? '' : s.textContent");
const library = () => app.script(`return import('app://localhost/js/api.js').then((api) => api.listMedia())`);
const named = async (name) => (await library()).find((m) => m.name === name);

function pictureSize(file) {
  const [w, h] = execFileSync('identify', ['-format', '%w %h', file]).toString().trim().split(' ').map(Number);
  return { w, h };
}

// Answers the native file chooser with one path typed into its location field.
async function answerChooser(file) {
  const id = await waitFor('the file chooser', () => {
    try {
      return app.x11('xdotool', ['search', '--name', '^Open$']).trim().split('\n')[0] || null;
    } catch {
      return null;
    }
  }, 15000);
  await waitFor('the chooser to have the keyboard', () => {
    app.x11('xdotool', ['windowactivate', id]);
    return app.x11('xdotool', ['getactivewindow']).trim() === id;
  });
  app.x11('xdotool', ['key', 'ctrl+l']);
  app.x11('xdotool', ['type', '--delay', '30', file]);
  // Keys typed while the location field was still appearing may be lost: type it again over itself.
  app.x11('xdotool', ['key', 'ctrl+a']);
  app.x11('xdotool', ['type', '--delay', '30', file]);
  // Return may only close the name completion's popup; the Open button's key then opens.
  const open = () => {
    try {
      return app.x11('xdotool', ['search', '--name', '^Open$']).trim() !== '';
    } catch {
      return false;
    }
  };
  for (let attempt = 0; attempt < 4 && open(); attempt++) {
    app.x11('xdotool', ['key', attempt === 0 ? 'Return' : 'alt+o']);
    await waitFor('the chooser to close', () => !open(), 3000).catch(() => {});
  }
}

// Waits, with a screenshot of the screen when the wait fails.
async function waitShown(what, fn, timeoutMs) {
  try {
    return await waitFor(what, fn, timeoutMs);
  } catch (error) {
    console.log(`# screenshot while waiting for ${what}:`, await app.screenshot(what.replace(/\W+/g, '-')));
    throw error;
  }
}

// Drags the files from a small GTK window onto the control window with real pointer events.
async function dropFiles(files) {
  const source = spawn('/usr/bin/python3', [path.join(here, 'fixtures', 'drag_source.py'), ...files],
    { stdio: ['ignore', 'pipe', 'inherit'], env: { ...process.env, DISPLAY: app.display } });
  try {
    await new Promise((resolve, reject) => {
      const t = setTimeout(() => reject(new Error('drag source did not start')), 10000);
      source.stdout.on('data', (d) => {
        if (String(d).includes('ready')) {
          clearTimeout(t);
          resolve();
        }
      });
    });
    app.x11('xdotool', ['mousemove', '--sync', '100', '70', 'mousedown', '1']);
    for (const [x, y] of [[130, 90], [200, 150], [400, 300], [600, 450], [620, 500], [625, 505]]) {
      app.x11('xdotool', ['mousemove', '--sync', String(x), String(y)]);
      await new Promise((r) => setTimeout(r, 100));
    }
    app.x11('xdotool', ['mouseup', '1']);
  } finally {
    // The drop is delivered by then or never; the source is not needed after the button is up.
    setTimeout(() => source.kill('SIGKILL'), 3000);
  }
}

test('files come in through the chooser and a real drop, with thumbnails; an unplayable one is removed', async () => {
  await openTab(app, 'media');
  assert.equal(await app.script("return document.getElementById('media-empty').textContent"),
    'No media yet. Import images, videos or audio, or drop files here.');

  await app.script("document.getElementById('btn-media-import').click()");
  await answerChooser(sources('Tall banner.jpg'));
  const tall = await waitShown('the chosen picture', () => named('Tall banner'), 30000);
  await waitShown('its thumbnail', async () => (await named('Tall banner'))?.thumb, 30000);
  const tallThumb = pictureSize((await named('Tall banner')).thumb);
  assert.deepEqual(tallThumb, { w: 40, h: 320 }, 'a tall picture fits inside 320 by 320');
  assert.equal(await app.script("return document.getElementById('media-title').textContent"), 'Tall banner');
  assert.ok(tall.path.startsWith(mediaDir()));

  await dropFiles(['Hills.png', 'Waves.webm', 'Countdown.mp4', 'Tone.ogg', 'Broken.mp4'].map(sources));
  const message = '"Broken" cannot be played by this app. Try an H.264 MP4 video.';
  await waitShown('the import to end', async () => (await status()).includes(message), 90000);
  const list = await library();
  assert.deepEqual(list.map((m) => m.name).sort(), ['Countdown', 'Hills', 'Tall banner', 'Tone', 'Waves']);
  for (const m of list) {
    if (m.kind === 'audio') {
      assert.equal(m.thumb, null, 'audio gets no thumbnail');
      continue;
    }
    assert.ok(m.thumb, `${m.name} has a thumbnail`);
    const size = pictureSize(m.thumb);
    assert.ok(size.w <= 320 && size.h <= 320, `${m.name}: ${JSON.stringify(size)}`);
  }
  assert.deepEqual(pictureSize((await named('Hills')).thumb), { w: 320, h: 240 });
  const leftovers = fs.readdirSync(mediaDir()).filter((f) => !list.some((m) => m.path.endsWith(`/${f}`) || m.thumb?.endsWith(`/${f}`)));
  assert.deepEqual(leftovers, [], 'the unplayable file left nothing behind');

  // The last file kept is selected, and the tab counts each kind.
  await waitFor('the counts', async () => (await app.script(
    "return [...document.querySelectorAll('#media-tabs-slot .tab')].map((t) => t.textContent).join(' ')")) === 'All5 Images2 Videos2 Audio1');
  assert.equal(await app.script("return document.getElementById('media-title').textContent"), 'Tone');
  assert.equal(await app.script("return !!document.querySelector('#media-preview .audio-player')"), true);
});

test('an MP4 holding only sound comes in as audio, without a thumbnail, and plays as audio', async () => {
  await openTab(app, 'media');
  await app.script("document.getElementById('btn-media-import').click()");
  await answerChooser(sources('Sermon.mp4'));
  await waitShown('the import to end', () => app.script("return document.getElementById('media-title').textContent === 'Sermon'"), 60000);
  const sermon = await named('Sermon');
  assert.equal(sermon.kind, 'audio');
  assert.equal(sermon.thumb, null, 'no black picture stands for it');
  assert.ok(sermon.path.endsWith('.mp4'), 'the file stays as it came');
  assert.equal(await status(), '', 'no note: the file is usable');
  assert.equal(await app.script("return document.querySelector('#media-preview .audio-player') !== null"), true);
  assert.equal(await app.script("return document.querySelector('#media-preview video')"), null);
  await app.script(`[...document.querySelectorAll('#media-tabs-slot .tab')].find((t) => t.textContent.startsWith('Audio')).click()`);
  await waitFor('the audio sub-tab', async () => (await app.script(
    "return [...document.querySelectorAll('#media-list-body .listbox .row .grow')].map((r) => r.textContent).sort().join()")) === 'Sermon,Tone');
  await app.script(`[...document.querySelectorAll('#media-tabs-slot .tab')].find((t) => t.textContent.startsWith('All')).click()`);
});

test('the Media tab as a list and a grid, light and dark', async () => {
  await openTab(app, 'media');
  for (const theme of ['light', 'dark']) {
    await app.script(`document.documentElement.setAttribute('data-theme', '${theme}')`);
    for (const view of ['list', 'grid']) {
      await app.script(`document.querySelector('#media-view-toggle .seg-btn[aria-label="${view === 'list' ? 'List view' : 'Grid view'}"]').click()`);
      await waitFor(`the ${view}`, () => app.script(`const w = document.querySelector('#media-list-body > .${view === 'list' ? 'listbox' : 'grid'}');
        return !w.hidden && [...w.querySelectorAll('img')].every((i) => i.complete && i.naturalWidth > 0)`));
      console.log(`# media ${view} ${theme}:`, await app.screenshot(`media-${view}-${theme}`));
    }
  }
  await app.script("document.documentElement.setAttribute('data-theme', 'light')");
  await app.script(`document.querySelector('#media-view-toggle .seg-btn[aria-label="List view"]').click()`);
});

test('a picture chosen as the default background shows on the stream window', async () => {
  await openScreensTab(app);
  await choose(app, 1, 'Use this window', 'Yes');
  await app.script("document.getElementById('btn-output').click()");
  const stream = await switchToLabel(app, 'out-stream');
  await app.driver.switchTo().window(main);

  await openTab(app, 'songs');
  await app.script(`const t = document.querySelector('#panes .settings-toggle');
    if (t.getAttribute('aria-expanded') !== 'true') t.click();`);
  await app.script("document.querySelector('#panes .bg-button').click()");
  await waitFor('the dialog', () => app.script("return document.querySelector('.modal-title')?.textContent === 'Default background'"));
  const tabs = await app.script("return [...document.querySelectorAll('.bg-tabs .tab')].map((t) => t.textContent)");
  assert.deepEqual(tabs, ['Colour', 'Image / video'], 'the default has no inherit choice');
  await app.script("document.querySelectorAll('.bg-tabs .tab')[1].click()");
  await app.script("document.querySelector('.modal .modal-actions .btn.primary').click()");
  const errorLine = () => app.script("return document.querySelector('.modal .form-error').textContent");
  assert.equal(await errorLine(), 'Choose an image or video, or import one.');
  // The operator clicks the picture: the line that asked for one goes.
  await clickElement(app, "[...document.querySelectorAll('.modal .picker-list .row')].find((r) => r.textContent.includes('Hills'))");
  await waitFor('the picture chosen', () => app.script(
    "return document.querySelector('.modal .picker-list .row[aria-selected=\"true\"]')?.textContent.includes('Hills')"));
  assert.equal(await errorLine(), '');
  const rows = await app.script("return [...document.querySelectorAll('.modal .picker-list .row .grow')].map((r) => r.textContent).sort()");
  assert.deepEqual(rows, ['Countdown', 'Hills', 'Tall banner', 'Waves'], 'no audio in the list');
  await app.script("document.querySelector('.modal .modal-actions .btn.primary').click()");
  await waitFor('the dialog to close', () => app.script("return !document.querySelector('.modal-backdrop')"));
  const hills = await named('Hills');
  assert.equal((await library())[0].id, hills.id, 'the chosen file moves to the top');
  assert.equal(await app.script("return document.querySelector('#panes .bg-text').textContent"), 'Hills');

  const shown = () => scriptIn(app, stream, main, "return [...document.querySelectorAll('.bg-layer img.bg-img')].map((i) => i.complete && i.naturalWidth > 0 ? i.src : null)");
  await waitFor('the picture on the stream window', async () => (await shown()).some((src) => src?.endsWith(`/media/${hills.id}.png`)));
});

test('a video item plays on the stream window with sound and its position reaches the player', async () => {
  const waves = await named('Waves');
  // A video item's live state, as the run sheet sends it, and its player in the control window.
  await app.script(`const [m] = arguments;
    return Promise.all([import('app://localhost/js/media-player.js'), import('app://localhost/js/background.js'),
      import('app://localhost/js/output-state.js'), import('app://localhost/js/api.js')]).then(([player, bg, out, api]) => {
      const node = player.createVideoPlayer(m, { autoplay: true, start: () => {} });
      node.el.id = 'e2e-video-player';
      document.getElementById('media-preview').after(node.el);
      const background = bg.resolveBackground({ mode: 'media', media_id: m.id, once: true }, {}, { [m.id]: m });
      return api.emitTo('out-stream', out.EVENT_STATE, { columns: [], background, black: false });
    });`, waves);
  const stream = await switchToLabel(app, 'out-stream');
  const video = () => scriptIn(app, stream, main, `const v = document.querySelector('.bg-layer video');
    return v ? { muted: v.muted, paused: v.paused, time: v.currentTime } : null`);
  await waitFor('the video to play', async () => (await video())?.time > 0.5, 30000);
  assert.equal((await video()).muted, false, 'a video item plays with sound');
  const elapsed = () => app.script("return document.querySelector('#e2e-video-player .audio-time').textContent");
  await waitFor('the position in the player', async () => (await elapsed()) !== '0:00', 20000);
  assert.equal(await app.script("return document.querySelector('#e2e-video-player .audio-time:last-of-type').textContent"), '0:06');

  // Pause is sent as a pause, not a toggle: the window stops and the player shows Play.
  await app.script("document.querySelector('#e2e-video-player .audio-play').click()");
  await waitFor('the stream video paused', async () => (await video()).paused);
  await waitFor('the player showing Play', () => app.script(
    "return document.querySelector('#e2e-video-player .audio-play').getAttribute('aria-label') === 'Play'"));
  await app.script("document.getElementById('e2e-video-player').remove()");
});

test('a delete names the uses, resets the default background and selects the next file', async () => {
  await openTab(app, 'media');
  const hills = await named('Hills');
  await app.script(`const row = [...document.querySelectorAll('#media-list-body .row')].find((r) => r.textContent.includes('Hills'));
    row.click();`);
  await waitFor('Hills selected', () => app.script("return document.getElementById('media-title').textContent === 'Hills'"));
  const after = await app.script(`const rows = [...document.querySelectorAll('#media-list-body .row .grow')].map((r) => r.textContent);
    return rows[rows.indexOf('Hills') + 1]`);
  await keys(app, Key.BACK_SPACE);
  assert.equal(await app.script("return !!document.querySelector('.modal-backdrop')"), false, 'Backspace deletes nothing');
  await keys(app, Key.DELETE);
  await waitFor('the question', () => app.script("return document.querySelector('.modal-title')?.textContent === 'Delete from library'"));
  assert.equal(await app.script("return document.querySelector('.modal-body b').textContent"), 'Hills');
  assert.equal(await app.script("return document.querySelector('.modal-body').textContent"),
    'Delete Hills from the library? It is used by the default background. A background goes back to its default, and a run-sheet item that plays this file shows as missing.');
  await app.script("[...document.querySelectorAll('.modal-actions .btn')].find((b) => b.textContent === 'Delete').click()");
  await waitFor('the file gone', async () => !(await named('Hills')));
  assert.equal(fs.existsSync(hills.path), false);
  assert.equal(fs.existsSync(hills.thumb), false);
  await waitFor('the next file selected', () => app.script(`return document.getElementById('media-title').textContent === ${JSON.stringify(after)}`));
  assert.equal(await app.script("return JSON.parse(localStorage.getItem('display')).bgMode"), 'color');
});

test('Repeat on a paused video item shows each press at once and turns looping on and off on the stream window', async () => {
  const waves = await named('Waves');
  const service = await app.api('createEvent', { name: 'Film night' });
  await app.api('addEventItem', service, { kind: 'video', media_id: waves.id, autoplay: false });
  await revisitEventsTab(app);
  await waitFor('the event', async () => (await eventNames(app)).includes('Film night'));
  await app.script(`const names = [...document.querySelectorAll('#events-list-body .row .event-name')].map((n) => n.textContent);
    document.querySelector('#events-list-body .row[data-index="' + names.indexOf('Film night') + '"]').click();`);
  await waitRunSheet(app, ['Waves']);
  await app.script("document.querySelector('#runsheet-body .row[data-index=\"0\"]').click()");
  await waitFor('the video slide', () => app.script("return !!document.querySelector('#ev-slides-body .audio-player')"));
  // The stream window shows no video before the item goes live.
  const stream = await switchToLabel(app, 'out-stream');
  await app.driver.switchTo().window(main);
  await app.script(`return Promise.all([import('app://localhost/js/api.js'), import('app://localhost/js/output-state.js')])
    .then(([api, out]) => api.emitTo('out-stream', out.EVENT_STATE, { columns: [], background: { kind: 'color', color: '#000000' }, black: false }))`);
  await waitFor('no video on the stream window', async () => !(await scriptIn(app, stream, main, "return !!document.querySelector('video')")));
  await activateControlWindow(app);
  pressKeys(app, 'Return', 'Return'); // into the slides, then live
  const video = () => scriptIn(app, stream, main, `const v = document.querySelector('.bg-layer:last-child video');
    return v ? { paused: v.paused, loop: v.loop, ready: v.readyState > 0 } : null`);
  await waitFor('the video waiting for Play', async () => {
    const v = await video();
    return v?.ready && v.paused && !v.loop;
  }, 30000);
  const repeat = "document.querySelector('#ev-slides-body .audio-player button[aria-label=\"Repeat\"]')";
  const shows = () => app.script(`const b = ${repeat}; return [b.title, b.getAttribute('aria-pressed')].join(' ')`);
  await waitFor('the player following the stream window', async () => (await shows()) === 'Repeat: off false');

  for (const [title, loop] of [['Repeat: on true', true], ['Repeat: off false', false], ['Repeat: on true', true]]) {
    await clickElement(app, repeat);
    await waitFor(`the button at ${title}`, async () => (await shows()) === title);
    await waitFor(`looping ${loop} on the stream window`, async () => (await video()).loop === loop);
    assert.equal((await video()).paused, true, 'the video still waits for Play');
  }
  await app.api('deleteEvent', service);
});

test('a large photo stored on its side gets an upright thumbnail of the same size as a picture drawn whole', async () => {
  await app.driver.manage().setTimeouts({ script: patience(60000) });
  const kept = await app.driver.executeAsyncScript(`
    const [paths, done] = arguments;
    import('app://localhost/js/media.js').then(async (media) => {
      const notes = [];
      const kept = await media.importFromPaths(paths, { get: () => ({}), set: () => {} }, (n) => notes.push(n));
      done({ kept: kept.length, notes });
    }, (e) => done({ error: String(e) }));`, [sources('Turned photo.jpg')]);
  assert.deepEqual(kept, { kept: 1, notes: [] });
  const turned = await named('Turned photo');
  assert.deepEqual(pictureSize(turned.thumb), { w: 213, h: 320 });
  const colour = (x, y) => execFileSync('convert', [turned.thumb, '-format', `%[fx:int(255*r)],%[fx:int(255*b)]`,
    '-crop', `1x1+${x}+${y}`, 'info:']).toString().split(',').map(Number);
  const [r, b] = colour(200, 10);
  assert.ok(r > 180 && b < 80, `red at the top right: ${[r, b]}`);
  const [r2, b2] = colour(10, 300);
  assert.ok(r2 < 80 && b2 > 150, `blue at the bottom left: ${[r2, b2]}`);
});
