import { test } from 'node:test';
import assert from 'node:assert/strict';
import { bisect } from '../../web/js/stage/fit.js';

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
