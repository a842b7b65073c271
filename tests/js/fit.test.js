import { test } from 'node:test';
import assert from 'node:assert/strict';
import { bisect, estimateSize } from '../../web/js/stage/fit.js';

// A text that fits up to `largest` pixels; counts the measurements taken.
function fake(largest) {
  const probe = { size: 0, measured: 0 };
  probe.apply = (px) => { probe.size = px; };
  probe.overflows = () => { probe.measured += 1; return probe.size > largest; };
  return probe;
}

test('finds a size at most 2 px below the largest that fits, and applies it', () => {
  for (const largest of [16, 17, 40, 97, 180, 239, 400]) {
    const p = fake(largest);
    const size = bisect(p.apply, p.overflows, 1000, null, 16, 0);
    assert.ok(size <= largest && size >= largest - 2, `largest ${largest}: got ${size}`);
    assert.equal(p.size, size);
  }
});

test('never goes above half the available height or the cap', () => {
  let p = fake(10000);
  assert.ok(bisect(p.apply, p.overflows, 300, null, 16, 0) <= 150);
  p = fake(10000);
  const capped = bisect(p.apply, p.overflows, 1000, 64.8, 8, 0);
  assert.ok(capped <= 64 && capped >= 62, String(capped));
});

test('returns the lower bound even when that overflows', () => {
  const p = fake(5);
  assert.equal(bisect(p.apply, p.overflows, 1000, null, 16, 0), 16);
  assert.equal(p.size, 16);
});

test('a good guess settles in two measurements', () => {
  const p = fake(101);
  const size = bisect(p.apply, p.overflows, 1000, null, 16, 100);
  assert.equal(size, 100);
  assert.equal(p.measured, 2);
});

test('a guess that overflows still finds the fit below it', () => {
  const p = fake(60);
  const size = bisect(p.apply, p.overflows, 1000, null, 16, 120);
  assert.ok(size <= 60 && size >= 58, String(size));
});

test('the first guess fills the height with unwrapped lines and a good one saves measurements', () => {
  assert.equal(estimateSize(12, 864, 1.2), 60);
  assert.equal(estimateSize(0, 864, 1.2), 0);
  assert.equal(estimateSize(3, 0, 1.2), 0);
  assert.equal(estimateSize(3, 864, NaN), 0);
  // Twelve short lines that fit at 58 px: the estimate lands within two searches of it.
  const guessed = fake(58);
  bisect(guessed.apply, guessed.overflows, 864, null, 16, estimateSize(12, 864, 1.2));
  const cold = fake(58);
  bisect(cold.apply, cold.overflows, 864, null, 16, 0);
  assert.ok(guessed.measured < cold.measured, `${guessed.measured} vs ${cold.measured}`);
});
