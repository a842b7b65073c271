import { test } from 'node:test';
import assert from 'node:assert/strict';
import { backgroundKey, themeBackground } from '../../web/js/stage/background.js';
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
