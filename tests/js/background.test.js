import { test } from 'node:test';
import assert from 'node:assert/strict';
import { describeBackground, resolveBackground, toPayload } from '../../web/js/background.js';

const display = { bgMode: 'color', bg: '#0b1d3a', bgMedia: null, bgDim: 0, bgFit: 'cover' };
const media = {
  1: { id: 1, kind: 'image', name: 'Hills', bytes: 10, path: '/m/1.png', thumb: '/m/1-thumb.jpg', last_used: null },
  2: { id: 2, kind: 'video', name: 'Waves', bytes: 10, path: '/m/2.mp4', thumb: '/m/2-thumb.jpg', last_used: null },
  3: { id: 3, kind: 'image', name: 'Gone', bytes: 10, path: '', thumb: null, last_used: null },
  4: { id: 4, kind: 'image', name: 'Plain', bytes: 10, path: '/m/4 é.png', thumb: null, last_used: null },
  5: { id: 5, kind: 'video', name: 'Raw', bytes: 10, path: '/m/5.webm', thumb: null, last_used: null },
};

test('a setting resolves to what the stage draws', () => {
  const cases = [
    ['no setting: the display default colour', null, display,
      { kind: 'color', color: '#0b1d3a', text: null }],
    ['no setting: the display default picture', null, { ...display, bgMode: 'media', bgMedia: 1, bgDim: 20, bgFit: 'contain' },
      { kind: 'image', url: 'file:///m/1.png', dim: 20, fit: 'contain', color: '#000000', text: null }],
    ['colour with a text colour', { mode: 'color', color: '#112233', text: '#ffe066' }, display,
      { kind: 'color', color: '#112233', text: '#ffe066' }],
    ['inherit falls back to the display colour', { mode: 'inherit' }, display,
      { kind: 'color', color: '#0b1d3a', text: null }],
    ['nothing anywhere: black', { mode: 'inherit' }, {},
      { kind: 'color', color: '#000000', text: null }],
    ['picture: fit and dim defaults, path encoded', { mode: 'media', media_id: 4 }, display,
      { kind: 'image', url: 'file:///m/4%20%C3%A9.png', dim: 0, fit: 'cover', color: '#000000', text: null }],
    ['video background with its thumbnail as poster', { mode: 'media', media_id: 2, dim: 40, fit: 'stretch' }, display,
      { kind: 'video', poster: 'file:///m/2-thumb.jpg', url: 'file:///m/2.mp4', dim: 40, fit: 'stretch', color: '#000000', text: null }],
    ['video without a thumbnail has no poster', { mode: 'media', media_id: 5 }, display,
      { kind: 'video', poster: '', url: 'file:///m/5.webm', dim: 0, fit: 'cover', color: '#000000', text: null }],
    ['video item plays once, starts by itself, no loop', { mode: 'media', media_id: 2, once: true }, display,
      { kind: 'video', poster: 'file:///m/2-thumb.jpg', url: 'file:///m/2.mp4', dim: 0, fit: 'cover', color: '#000000', text: null,
        once: true, mediaId: 2, autoplay: true, loop: false }],
    ['video item waiting for Play, looping', { mode: 'media', media_id: 2, once: true, autoplay: false, loop: true }, display,
      { kind: 'video', poster: 'file:///m/2-thumb.jpg', url: 'file:///m/2.mp4', dim: 0, fit: 'cover', color: '#000000', text: null,
        once: true, mediaId: 2, autoplay: false, loop: true }],
    ['deleted file: the setting colour', { mode: 'media', media_id: 9, color: '#445566' }, display,
      { kind: 'color', color: '#445566', text: null }],
    ['record without a file: the default colour', { mode: 'media', media_id: 3 }, display,
      { kind: 'color', color: '#0b1d3a', text: null }],
  ];
  for (const [what, bg, d, want] of cases) assert.deepEqual(resolveBackground(bg, d, media), want, what);
});

test('a setting is described for buttons by the same file test', () => {
  const cases = [
    ['colour', { mode: 'color', color: '#000000' }, { color: '#000000', image: null, label: 'Colour #000000' }],
    ['default', null, { color: '#0b1d3a', image: null, label: 'Colour #0b1d3a' }],
    ['picture with thumbnail', { mode: 'media', media_id: 1 }, { color: '#000000', image: 'file:///m/1-thumb.jpg', label: 'Hills' }],
    ['picture without thumbnail', { mode: 'media', media_id: 4 }, { color: '#000000', image: 'file:///m/4%20%C3%A9.png', label: 'Plain' }],
    ['video without thumbnail', { mode: 'media', media_id: 5 }, { color: '#000000', image: 'file:///m/5.webm', label: 'Raw' }],
    // A record without a file resolves to a colour, so it is described as one.
    ['record without a file', { mode: 'media', media_id: 3, color: '#223344' }, { color: '#223344', image: null, label: 'Colour #223344' }],
    ['unknown id', { mode: 'media', media_id: 99 }, { color: '#0b1d3a', image: null, label: 'Colour #0b1d3a' }],
  ];
  for (const [what, bg, want] of cases) {
    assert.deepEqual(describeBackground(bg, display, media), want, what);
    const drawn = resolveBackground(bg, display, media);
    assert.equal(drawn.kind === 'color', want.image === null, `${what}: described and drawn alike`);
  }
});

test('payloads have every member in order, absent values null and dim 0', () => {
  const cases = [
    [{ mode: 'color', color: '#0b1d3a' }, { mode: 'color', color: '#0b1d3a', media_id: null, dim: 0, text: null, fit: null }],
    [{ mode: 'inherit' }, { mode: 'inherit', color: null, media_id: null, dim: 0, text: null, fit: null }],
    [{ mode: 'media', media_id: 7, dim: 40, fit: 'stretch', text: '#ffffff' },
      { mode: 'media', color: null, media_id: 7, dim: 40, text: '#ffffff', fit: 'stretch' }],
    [{ mode: 'media', media_id: 0, dim: null }, { mode: 'media', color: null, media_id: 0, dim: 0, text: null, fit: null }],
  ];
  for (const [bg, want] of cases) {
    const payload = toPayload(bg);
    assert.deepEqual(payload, want);
    assert.deepEqual(Object.keys(payload), ['mode', 'color', 'media_id', 'dim', 'text', 'fit']);
  }
});
