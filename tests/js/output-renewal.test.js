import { test } from 'node:test';
import assert from 'node:assert/strict';
import { carriedTime, createRenewalCounter } from '../../web/js/output-renewal.js';

// Slides drawn, with the stage busy (a video on it) at the given slide numbers:
// the slide numbers at which a renewal is asked for.
function requestsOver(slides, { busyAt = [], after = 5, retry = 2 } = {}) {
  const asked = [];
  let slide = 0;
  const counter = createRenewalCounter({
    request: () => asked.push(slide),
    busy: () => busyAt.includes(slide),
    after,
    retry,
  });
  for (slide = 1; slide <= slides; slide++) counter.drew();
  return asked;
}

test('a renewal is asked for once the page has drawn its share of slides, and again later if it is still there', () => {
  const cases = [
    { slides: 4, expected: [] },
    { slides: 5, expected: [5] },
    { slides: 9, expected: [5, 7, 9] },
    // Busy from slide 5 to 7: asked at the first slide that is quiet.
    { slides: 9, busyAt: [5, 6, 7], expected: [8] },
    { slides: 12, busyAt: [9, 10, 11, 12], expected: [5, 7] },
  ];
  for (const { slides, busyAt, expected } of cases) {
    assert.deepEqual(requestsOver(slides, { busyAt }), expected, JSON.stringify({ slides, busyAt }));
  }
});

test('a background video carries on from where the old page had it, by the time that has passed since', () => {
  const handover = { at: 10_000, videos: [{ src: 'file:///m/waves.mp4', time: 12, paused: false }, { src: 'file:///m/still.mp4', time: 3, paused: true }] };
  const cases = [
    { src: 'file:///m/waves.mp4', duration: 60, now: 11_500, expected: 13.5 },
    // Past the end of a looping background: round again.
    { src: 'file:///m/waves.mp4', duration: 12.5, now: 11_500, expected: 1 },
    { src: 'file:///m/waves.mp4', duration: NaN, now: 11_500, expected: 13.5 },
    // A paused one stays where it was.
    { src: 'file:///m/still.mp4', duration: 60, now: 20_000, expected: 3 },
    // Another file than the old page had: it starts as any new background does.
    { src: 'file:///m/other.mp4', duration: 60, now: 11_500, expected: null },
  ];
  for (const { src, duration, now, expected } of cases) {
    assert.equal(carriedTime(handover, src, duration, now), expected, src + ' ' + duration);
  }
  for (const bad of [null, {}, { videos: 'x' }, { videos: [null, { src: 'file:///m/waves.mp4', time: 'x' }] }]) {
    assert.equal(carriedTime(bad, 'file:///m/waves.mp4', 60, 0), null);
  }
});
