import { test } from 'node:test';
import assert from 'node:assert/strict';
import { backgroundKey, themeBackground, whenPaintable } from '../../web/js/stage/background.js';
import { fontStack } from '../../web/js/stage/fonts.js';

test('text colour and playback options are no change of background', () => {
  const video = { kind: 'video', url: 'file:///m/3.mp4', poster: 'p', dim: 0, fit: 'cover', color: '#000000', once: true, mediaId: 3 };
  const key = backgroundKey({ ...video, text: null, loop: false, autoplay: true });
  assert.equal(backgroundKey({ ...video, text: '#ffe066', loop: true, autoplay: false }), key);
  assert.notEqual(backgroundKey({ ...video, dim: 20 }), key);
  assert.notEqual(backgroundKey({ ...video, url: 'file:///m/4.mp4' }), key);
});

test('a theme background draws only when it has something to show', () => {
  const bg = { mode: 'inherit', color: '#112233', color2: '#445566', angle: 90, media_id: 7, fit: 'contain', dim: 30 };
  assert.equal(themeBackground(null), null);
  assert.equal(themeBackground(bg), null);
  assert.deepEqual(themeBackground({ ...bg, mode: 'color' }), { kind: 'color', color: '#112233' });
  assert.deepEqual(themeBackground({ ...bg, mode: 'gradient' }), { kind: 'gradient', css: 'linear-gradient(90deg, #112233, #445566)' });
  assert.equal(themeBackground({ ...bg, mode: 'image' }), null, 'a picture missing from the library lets the live one show');
  assert.deepEqual(themeBackground({ ...bg, mode: 'image', url: 'file:///m/7.png' }),
    { kind: 'image', url: 'file:///m/7.png', fit: 'contain', dim: 30, color: '#000000' });
});

test('font stacks quote the chosen family and fall back to the program fonts', () => {
  const base = '"Inter", "Noto Sans Malayalam", "Noto Sans Tamil", sans-serif';
  assert.equal(fontStack(''), base);
  assert.equal(fontStack('sans'), base);
  assert.equal(fontStack('serif'), base);
  assert.equal(fontStack('Gentium "Plus"\\'), `"Gentium Plus", ${base}`);
});

// A layer with one media element, as whenPaintable reads it.
function fakeLayer(tagName, fields = {}) {
  const media = new EventTarget();
  Object.assign(media, { tagName, readyState: 0, error: null, complete: false, naturalWidth: 0 }, fields);
  const frames = [];
  const layer = {
    querySelector: () => (tagName ? media : null),
    ownerDocument: { defaultView: { requestAnimationFrame: (fn) => frames.push(fn) } },
  };
  // Runs the frames asked for so far, and those they ask for in turn.
  const paint = () => { while (frames.length) frames.shift()(); };
  return { layer, media, paint };
}

test('a new background is ready once its picture or video can be painted, never before, and never stuck', async (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  let calls = 0;
  const ready = () => { calls += 1; };

  whenPaintable(fakeLayer(null).layer, ready);
  assert.equal(calls, 1, 'a plain colour at once');

  const video = fakeLayer('VIDEO');
  whenPaintable(video.layer, ready);
  video.paint();
  assert.equal(calls, 1, 'a video without a frame waits');
  video.media.readyState = 2;
  video.media.dispatchEvent(new Event('loadeddata'));
  assert.equal(calls, 1, 'and then gets two frames to be painted');
  video.paint();
  assert.equal(calls, 2);

  const picture = fakeLayer('IMG');
  whenPaintable(picture.layer, ready);
  picture.media.complete = true;
  picture.media.dispatchEvent(new Event('error'));
  await Promise.resolve();
  picture.paint();
  assert.equal(calls, 3, 'a picture that fails to load shows its colour');

  const decoded = fakeLayer('IMG', { complete: true, naturalWidth: 10, decode: () => Promise.resolve() });
  whenPaintable(decoded.layer, ready);
  await Promise.resolve();
  decoded.paint();
  assert.equal(calls, 4, 'a picture loaded already is decoded first');

  whenPaintable(fakeLayer('IMG').layer, ready);
  t.mock.timers.tick(4999);
  assert.equal(calls, 4);
  t.mock.timers.tick(1);
  assert.equal(calls, 5, 'a file that never loads gives way after the time limit');

  const cancel = whenPaintable(fakeLayer('VIDEO').layer, ready);
  cancel();
  t.mock.timers.tick(10000);
  assert.equal(calls, 5, 'a cancelled wait never answers');
});
