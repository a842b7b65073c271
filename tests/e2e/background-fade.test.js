// Stepping through a run sheet on a projector (the Xorg dummy driver's second
// monitor), recorded as the audience sees it: from a playing video item to a
// slide on the event's picture, from there to a video again, to another video,
// one waiting for Play, and on to a slide with a plain colour. Each new
// background fades in over the old one; no frame in between goes dark, and the
// control window's player keeps hold of the new video.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launch } from './harness.js';
import { labelsOpen } from './output-support.js';
import {
  activateControlWindow, clickElement, clickOn, openTab, pressKeys, reloadControlPage, scriptIn,
  switchToLabel, waitFor,
} from './support.js';
import { withDummyMonitors } from './dummy-monitors.js';
import { eventNames, openEventsTab, waitRunSheet } from './events-support.js';
import { darkFrames, firstLevel, recordArea } from './screen-recording.js';

const skipped = withDummyMonitors({ second: '1280x720' });
let sources = null;
before(() => {
  sources = fs.mkdtempSync(path.join(os.tmpdir(), 'vl-fade-src-'));
});
after(() => {
  if (sources) fs.rmSync(sources, { recursive: true, force: true });
});

const PROJECTOR = { x: 1920, y: 0, width: 1280, height: 720 };

// Bright pictures and video, so a black frame between them stands out. The
// picture is a large photograph's worth of detail, which takes a while to decode.
function makeSources(dir) {
  const picture = path.join(dir, 'Meadow.png');
  execFileSync('convert', ['-size', '3840x2160', 'gradient:#f0c060-#c08030', '-attenuate', '0.4', '+noise', 'Uniform', picture],
    { timeout: 120000 });
  const [video, clouds] = [['Sky', '0x6fa8dc'], ['Clouds', '0xd9d2e9']].map(([name, colour]) => {
    const file = path.join(dir, `${name}.webm`);
    execFileSync('ffmpeg', ['-loglevel', 'error', '-y', '-f', 'lavfi', '-i', `color=c=${colour}:size=320x180:rate=2:duration=40`,
      '-threads', '1', '-c:v', 'libvpx', '-deadline', 'realtime', '-cpu-used', '8', '-b:v', '50k', file], { timeout: 120000 });
    return file;
  });
  return { picture, video, clouds };
}

// What the projector's stage shows once the new background is in and its fade is over.
const settledOn = (kind) => `
  const layers = [...document.querySelectorAll('.stage-bg .bg-layer')];
  if (layers.length !== 1 || document.getAnimations().some((a) => a.playState === 'running')) return false;
  const media = layers[0].querySelector('.bg-img');
  if ('${kind}' === 'color') return !media;
  if ('${kind}' === 'image') return media?.tagName === 'IMG' && media.complete && media.naturalWidth > 0;
  if (media?.tagName !== 'VIDEO' || media.readyState < 2) return false;
  return '${kind}' === 'waiting video' ? media.paused : !media.paused && media.currentTime > 0.3;`;

async function planService(app) {
  const { picture, video, clouds } = makeSources(sources);
  const imported = await app.api('importMediaPaths', [picture, video, clouds]);
  const [pic, vid, vid2] = imported.map((r) => r.item.id);
  const service = await app.api('createEvent', { name: 'Morning worship' });
  await app.api('setEventBackground', service, { mode: 'media', color: null, media_id: pic, dim: 0, text: null, fit: 'cover' });
  await app.api('addEventItem', service, { kind: 'video', media_id: vid, autoplay: true });
  await app.api('addEventItem', service, { kind: 'slide', title: 'Welcome', body: 'Welcome, everyone' });
  await app.api('addEventItem', service, { kind: 'video', media_id: vid, autoplay: true });
  await app.api('addEventItem', service, { kind: 'video', media_id: vid2, autoplay: false });
  const notices = await app.api('addEventItem', service, { kind: 'slide', title: 'Notices', body: 'Tea after the service' });
  await app.api('setItemBackground', notices, { mode: 'color', color: '#00b140', media_id: null, dim: 0, text: null, fit: null });
  // The page reads the media library when it starts.
  await reloadControlPage(app, '#events-list-body .listbox');
}

test('a new background fades in over the old one with no dark frame: video to picture, picture to video, video to video, video to colour', async (t) => {
  if (skipped(t)) return;
  const app = await launch();
  try {
    await planService(app);
    const main = await app.driver.getWindowHandle();

    // Start presenting on the projector with a click, then back to the control window.
    await openTab(app, 'screens');
    await clickOn(app, '#btn-screens-start');
    await waitFor('the projector window', async () => (await labelsOpen(app)).includes('out-1'), 30000);
    const projector = await switchToLabel(app, 'out-1');
    await app.driver.switchTo().window(main);
    await activateControlWindow(app);

    // The video item live from its slide, with Enter.
    await openEventsTab(app);
    await waitFor('the event', async () => (await eventNames(app)).includes('Morning worship'));
    await app.script("document.querySelector('#events-list-body .row[data-index=\"0\"]').click()");
    await waitRunSheet(app, ['Sky', 'Welcome', 'Sky', 'Clouds', 'Notices']);
    await app.script("document.querySelector('#runsheet-body .row[data-index=\"0\"]').click()");
    await waitFor('the video item shown', () => app.script("return document.getElementById('ev-slides-title').textContent === 'Sky'"));
    await app.script("document.querySelector('#ev-slides-body .listbox').focus()");
    pressKeys(app, 'Return');
    await waitFor('the video playing on the projector', () => scriptIn(app, projector, main, settledOn('video')), 30000);

    const steps = [['video to picture', 'image'], ['picture to video', 'video'], ['video to video', 'waiting video'],
      ['video to colour', 'color']];
    for (const [step, kind] of steps) {
      const recording = await recordArea(app.display, PROJECTOR);
      try {
        pressKeys(app, 'Right');
        await waitFor(`the projector settled after ${step}`, () => scriptIn(app, projector, main, settledOn(kind)), 30000);
        await recording.changedFrom(firstLevel(recording.frames));
      } finally {
        await recording.stop();
      }
      const { frames } = recording;
      console.log(`# ${step}, the screens afterwards:`, await app.screenshot(step.replaceAll(' ', '-')));
      const { before: from, after: to, dark } = darkFrames(frames);
      assert.ok(from > 90 && to > 90, `${step}: both ends are bright (${from.toFixed(0)}, ${to.toFixed(0)})`);
      assert.deepEqual(dark.map((f) => Math.round(f)), [],
        `${step}: no dark frame between ${from.toFixed(0)} and ${to.toFixed(0)} (frames ${frames.map(Math.round).join(' ')})`);
      if (kind === 'waiting video') {
        // The old video gone, the control window still knows the new one: a click
        // half way along its player's position bar moves it on the projector (the
        // bar does nothing for a video it knows nothing of).
        await clickElement(app, "document.querySelector('#ev-slides-body .audio-player .audio-seek')");
        await waitFor('the new video moved on the projector', () => scriptIn(app, projector, main,
          "return document.querySelector('.stage-bg .bg-layer:last-child video')?.currentTime > 10"));
        await app.script("document.querySelector('#ev-slides-body .listbox').focus()");
      }
    }
  } finally {
    await app.stop();
  }
});
