// Pages show pictures, video and audio of the media folder and no other file of
// the disk: a file: address outside it (another folder of the profile, a link
// out of the folder, a system file) is refused when the page loads it, in the
// control window and in an output window alike.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launch, stopAll } from './harness.js';
import { switchToLabel } from './support.js';

let app;
let outside;

function ffmpeg(...args) {
  execFileSync('ffmpeg', ['-loglevel', 'error', '-y', ...args], { stdio: ['ignore', 'ignore', 'pipe'], timeout: 60000 });
}

// One picture, one video and one audio file in the folder.
function makeMedia(dir) {
  fs.mkdirSync(dir, { recursive: true });
  execFileSync('convert', ['-size', '32x32', 'xc:#3366cc', path.join(dir, 'picture.png')]);
  ffmpeg('-f', 'lavfi', '-i', 'testsrc=size=160x120:rate=25', '-t', '1', '-c:v', 'libvpx', '-threads', '1', '-b:v', '200k', path.join(dir, 'clip.webm'));
  ffmpeg('-f', 'lavfi', '-i', 'sine=frequency=440:duration=1', path.join(dir, 'tone.wav'));
}

// A picture that the system keeps for itself (ImageMagick's icon, installed with the test tools).
function systemPicture() {
  const known = '/usr/share/icons/hicolor/48x48/apps/display-im6.q16.png';
  if (fs.existsSync(known)) return known;
  return execFileSync('find', ['/usr/share/icons', '-name', '*.png', '-print', '-quit']).toString().trim();
}

before(async () => {
  app = await launch({
    prepare(appDir) {
      const media = path.join(appDir, 'media');
      makeMedia(media);
      outside = path.join(appDir, 'elsewhere');
      makeMedia(outside);
      fs.symlinkSync(path.join(outside, 'picture.png'), path.join(media, 'link-out.png'));
    },
  });
});

after(async () => {
  if (app) await app.stop();
  await stopAll();
});

// Loads the address in the page the way the stage does, and says whether it came.
const load = (kind, url) => app.driver.executeAsyncScript(`
  const [kind, url, done] = arguments;
  const el = kind === 'picture' ? new Image() : document.createElement(kind);
  const timer = setTimeout(() => done('timed out'), 15000);
  const answer = (v) => { clearTimeout(timer); done(v); };
  el.addEventListener(kind === 'picture' ? 'load' : 'loadeddata', () => answer('loaded'));
  el.addEventListener('error', () => answer('refused'));
  if (kind !== 'picture') { el.muted = true; el.preload = 'auto'; }
  el.src = url;`, kind, url);

const KINDS = [['picture', 'picture.png'], ['video', 'clip.webm'], ['audio', 'tone.wav']];

// Seeks a video and reads one pixel of the frame there, as a thumbnail is made.
const frameAfterSeek = (url) => app.driver.executeAsyncScript(`
  const [url, done] = arguments;
  const v = document.createElement('video');
  v.muted = true;
  const timer = setTimeout(() => done('timed out'), 15000);
  v.addEventListener('error', () => { clearTimeout(timer); done('refused'); });
  v.addEventListener('loadeddata', () => { v.currentTime = 0.5; }, { once: true });
  v.addEventListener('seeked', () => {
    clearTimeout(timer);
    const c = document.createElement('canvas');
    c.width = 16; c.height = 16;
    const g = c.getContext('2d');
    g.drawImage(v, 0, 0, 16, 16);
    done(g.getImageData(8, 8, 1, 1).data.length === 4 ? 'read' : 'empty');
  });
  v.src = url;`, url);

test('pictures, video and audio of the media folder load; the same files elsewhere do not', async () => {
  for (const [kind, file] of KINDS) {
    const inside = await app.api('convertFileSrc', path.join(app.appDir, 'media', file));
    assert.equal(await load(kind, inside), 'loaded', `${kind} in the media folder`);
    assert.equal(await load(kind, pathToFileURL(path.join(outside, file)).href), 'refused', `${kind} outside it`);
  }
  assert.equal(await frameAfterSeek(await app.api('convertFileSrc', path.join(app.appDir, 'media', 'clip.webm'))), 'read');
  assert.equal(await frameAfterSeek(pathToFileURL(path.join(outside, 'clip.webm')).href), 'refused');
});

test('a link out of the folder, a way around it and a system file are refused', async () => {
  const media = path.join(app.appDir, 'media');
  for (const url of [
    pathToFileURL(path.join(media, 'link-out.png')).href,
    `file://${media}/../elsewhere/picture.png`,
    `file://${media}/..%2Felsewhere%2Fpicture.png`,
    `file://localhost${path.join(outside, 'picture.png')}`,
    pathToFileURL(systemPicture()).href,
  ]) {
    assert.equal(await load('picture', url), 'refused', url);
  }
});

test("the pages' own address of a library file serves that folder only", async () => {
  assert.equal(await load('picture', '/media-file/picture.png'), 'loaded');
  for (const url of [
    '/media-file/link-out.png',
    '/media-file/..%2Felsewhere%2Fpicture.png',
    '/media-file/%2Fetc%2Fhostname',
    '/media-file/',
    '/media-file/missing.png',
  ]) {
    assert.equal(await load('picture', url), 'refused', url);
  }
});

test('an output window is held to the same folder', async () => {
  await app.api('openStreamWindow');
  await switchToLabel(app, 'out-stream');
  try {
    const inside = pathToFileURL(path.join(app.appDir, 'media', 'picture.png')).href;
    assert.equal(await load('picture', inside), 'loaded');
    assert.equal(await load('picture', pathToFileURL(systemPicture()).href), 'refused');
    assert.equal(await load('video', pathToFileURL(path.join(outside, 'clip.webm')).href), 'refused');
  } finally {
    await switchToLabel(app, 'main');
    await app.api('closeAllScreens');
  }
});
