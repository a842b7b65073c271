import { test } from 'node:test';
import assert from 'node:assert/strict';
import { MIN, dragRect, nudgeRect, snapAxis, snapLines } from '../../web/js/components/canvas-geometry.js';

// A 1000 × 562.5 pixel overlay: 6 pixels are 0.6 percent across, about 1.07 down.
const threshold = { x: 0.6, y: 6 / 5.625 };
const other = { id: 'b', x: 75, y: 60, w: 10, h: 10 };
const moving = { id: 'a', x: 10, y: 10, w: 30, h: 20 };
const lines = snapLines([moving, other], 'a');

test('moving a rectangle: clamped to the screen, snapped to the nearest line, never with Alt', () => {
  const cases = [
    { name: 'stops at the right edge', dx: 90, dy: 0, snap: false, rect: { x: 70, y: 10, w: 30, h: 20 }, guides: { x: null, y: null } },
    { name: 'right edge meets another left edge', dx: 34.7, dy: 0, snap: true, rect: { x: 45, y: 10, w: 30, h: 20 }, guides: { x: 75, y: null } },
    { name: 'no snapping with Alt', dx: 34.7, dy: 0.3, snap: false, rect: { x: 44.7, y: 10.3, w: 30, h: 20 }, guides: { x: null, y: null } },
    { name: 'centre on the screen middle', dx: 24.8, dy: 29.5, snap: true, rect: { x: 35, y: 40, w: 30, h: 20 }, guides: { x: 50, y: 50 } },
    { name: 'out past the top-left', dx: -50, dy: -50, snap: true, rect: { x: 0, y: 0, w: 30, h: 20 }, guides: { x: 0, y: 0 } },
  ];
  for (const c of cases) {
    const out = dragRect({ start: moving, dx: c.dx, dy: c.dy, mode: 'move', lines: c.snap ? lines : null, threshold });
    assert.deepEqual(out.rect, c.rect, c.name);
    assert.deepEqual(out.guides, c.guides, c.name);
  }
});

test('resizing by a handle: the edges stop at the minimum size and the screen, Shift keeps the ratio on corners', () => {
  const start = { x: 20, y: 20, w: 40, h: 20 };
  const cases = [
    { name: 'west past east', handle: 'w', dx: 80, dy: 0, rect: { x: 60 - MIN, y: 20, w: MIN, h: 20 } },
    { name: 'north past the top', handle: 'n', dx: 0, dy: -50, rect: { x: 20, y: 0, w: 40, h: 40 } },
    { name: 'south-east', handle: 'se', dx: 10.3, dy: 5.2, rect: { x: 20, y: 20, w: 50.3, h: 25.2 } },
    { name: 'south-east with Shift', handle: 'se', dx: 20, dy: 3, keepRatio: true, rect: { x: 20, y: 20, w: 60, h: 30 } },
    { name: 'north-west with Shift moves the top', handle: 'nw', dx: -10, dy: 0, keepRatio: true, rect: { x: 10, y: 15, w: 50, h: 25 } },
    { name: 'Shift on an edge handle keeps nothing', handle: 'e', dx: 20, dy: 0, keepRatio: true, rect: { x: 20, y: 20, w: 60, h: 20 } },
  ];
  for (const c of cases) {
    const out = dragRect({ start, dx: c.dx, dy: c.dy, mode: 'resize', handle: c.handle, keepRatio: c.keepRatio });
    assert.deepEqual(out.rect, c.rect, c.name);
  }
  const snapped = dragRect({ start, dx: 14.8, dy: 0, mode: 'resize', handle: 'e', lines: snapLines([other], 'a'), threshold });
  assert.deepEqual([snapped.rect.w, snapped.guides.x], [55, 75], 'a moved edge snaps by itself');
});

test('the nearest line wins, the first one on a tie', () => {
  const best = snapAxis([10, 20], [10.5, 19.8], 1);
  assert.equal(best.line, 19.8);
  assert.equal(Math.round(best.shift * 100) / 100, -0.2);
  assert.equal(snapAxis([10], [12], 1), null);
  assert.equal(snapAxis([10], [9, 11], 1).line, 9);
});

test('arrow keys nudge by a quarter percent, two with Shift, inside the screen', () => {
  let rect = { x: 10, y: 10, w: 30, h: 20 };
  for (let i = 0; i < 3; i++) rect = nudgeRect(rect, 'ArrowRight', false);
  assert.deepEqual(rect, { x: 10.75, y: 10, w: 30, h: 20 });
  assert.deepEqual(nudgeRect({ x: 69, y: 0, w: 30, h: 20 }, 'ArrowRight', true), { x: 70, y: 0, w: 30, h: 20 });
  assert.deepEqual(nudgeRect({ x: 0, y: 1, w: 30, h: 20 }, 'ArrowUp', true), { x: 0, y: 0, w: 30, h: 20 });
});
