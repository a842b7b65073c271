import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRowHeights } from '../../web/js/components/row-heights.js';

test('rows not measured yet take the mean of those measured, and a new list starts from that mean', () => {
  const h = createRowHeights(50);
  h.reset(10);
  assert.equal(h.total(), 500);
  h.set(0, 100);
  h.set(1, 200);
  assert.equal(h.estimate(), 150);
  assert.equal(h.offset(2), 300);
  assert.equal(h.total(), 300 + 8 * 150);
  h.set(1, 100); // measured again at another size
  assert.equal(h.estimate(), 100);
  h.set(10, 999); // past the end, ignored
  h.set(2, NaN);
  assert.equal(h.has(2), false);
  h.reset(4);
  assert.equal(h.has(0), false);
  assert.equal(h.total(), 400);
  h.forget();
  assert.equal(h.total(), 400);
});

test('the rows that reach into a span', () => {
  const h = createRowHeights(10);
  h.reset(5);
  [10, 30, 10, 50, 10].forEach((v, i) => h.set(i, v));
  // Tops: 0 10 40 50 100, total 110.
  for (const [from, to, want] of [
    [0, 10, { first: 0, last: 0 }],
    [5, 41, { first: 0, last: 2 }],
    [40, 100, { first: 2, last: 3 }],
    [-50, 1000, { first: 0, last: 4 }],
    [500, 600, { first: 4, last: 4 }],
  ]) assert.deepEqual(h.range(from, to), want, `${from}..${to}`);
  assert.equal(h.indexAt(49.5), 2);
  assert.equal(h.indexAt(50), 3);
  h.reset(0);
  assert.equal(h.range(0, 10), null);
  assert.equal(h.indexAt(0), -1);
});
