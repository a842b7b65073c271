// The arithmetic of the canvas editor: rectangles in percent of the screen,
// moved and resized by a pointer, snapped to guide lines. Pure.
export const MIN = 1.5;
export const SNAP_PX = 6;
export const HANDLES = ['nw', 'n', 'ne', 'e', 'se', 's', 'sw', 'w'];
const FIXED_LINES = [0, 5, 50, 95, 100];

export const round2 = (v) => Math.round(v * 100) / 100;
const clamp = (v, lo, hi) => Math.min(Math.max(v, lo), hi);

/** The vertical (x) and horizontal (y) lines the other items offer. */
export function snapLines(items, movingId) {
  const xs = [...FIXED_LINES];
  const ys = [...FIXED_LINES];
  for (const it of items) {
    if (it.id === movingId) continue;
    xs.push(it.x, it.x + it.w / 2, it.x + it.w);
    ys.push(it.y, it.y + it.h / 2, it.y + it.h);
  }
  return { xs, ys };
}

/** The smallest shift that puts one of the points on a line within the threshold, or null. */
export function snapAxis(points, lines, threshold) {
  let best = null;
  for (const point of points) {
    for (const line of lines) {
      const distance = Math.abs(line - point);
      if (distance <= threshold && (best === null || distance < best.distance)) {
        best = { shift: line - point, line, distance };
      }
    }
  }
  return best;
}

/**
 * The rectangle after a drag: `start` the rectangle at pointer down, dx and dy
 * the movement in percent, `mode` "move" or "resize" (with `handle`), `lines`
 * the snap lines or null without snapping, `threshold` {x, y} in percent,
 * `keepRatio` for Shift on a corner. Answers { rect, guides: {x, y} }.
 */
export function dragRect({ start, dx, dy, mode, handle = '', lines = null, threshold = { x: 0, y: 0 }, keepRatio = false }) {
  const guides = { x: null, y: null };
  if (mode === 'move') {
    let x = clamp(start.x + dx, 0, 100 - start.w);
    let y = clamp(start.y + dy, 0, 100 - start.h);
    if (lines) {
      const sx = snapAxis([x, x + start.w / 2, x + start.w], lines.xs, threshold.x);
      if (sx) {
        x = clamp(x + sx.shift, 0, 100 - start.w);
        guides.x = sx.line;
      }
      const sy = snapAxis([y, y + start.h / 2, y + start.h], lines.ys, threshold.y);
      if (sy) {
        y = clamp(y + sy.shift, 0, 100 - start.h);
        guides.y = sy.line;
      }
    }
    return { rect: roundRect({ x, y, w: start.w, h: start.h }), guides };
  }
  let left = start.x;
  let top = start.y;
  let right = start.x + start.w;
  let bottom = start.y + start.h;
  const edge = (value, lo, hi, axisLines, t, axis) => {
    let v = clamp(value, lo, hi);
    if (axisLines) {
      const s = snapAxis([v], axisLines, t);
      if (s) {
        v = clamp(v + s.shift, lo, hi);
        guides[axis] = s.line;
      }
    }
    return v;
  };
  if (handle.includes('w')) left = edge(start.x + dx, 0, right - MIN, lines?.xs, threshold.x, 'x');
  if (handle.includes('e')) right = edge(start.x + start.w + dx, left + MIN, 100, lines?.xs, threshold.x, 'x');
  if (handle.includes('n')) top = edge(start.y + dy, 0, bottom - MIN, lines?.ys, threshold.y, 'y');
  if (handle.includes('s')) bottom = edge(start.y + start.h + dy, top + MIN, 100, lines?.ys, threshold.y, 'y');
  if (keepRatio && handle.length === 2 && start.h > 0) {
    const height = (right - left) / (start.w / start.h);
    if (handle.includes('n')) top = clamp(bottom - height, 0, bottom - MIN);
    else bottom = clamp(top + height, top + MIN, 100);
    guides.y = null;
  }
  return { rect: roundRect({ x: left, y: top, w: right - left, h: bottom - top }), guides };
}

/** The rectangle nudged by an arrow key: 0.25 percent, 2 with Shift. */
export function nudgeRect(rect, key, big) {
  const step = big ? 2 : 0.25;
  const [ddx, ddy] = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] }[key] ?? [0, 0];
  return roundRect({
    x: clamp(rect.x + ddx * step, 0, 100 - rect.w),
    y: clamp(rect.y + ddy * step, 0, 100 - rect.h),
    w: rect.w,
    h: rect.h,
  });
}

export function roundRect({ x, y, w, h }) {
  return { x: round2(x), y: round2(y), w: round2(w), h: round2(h) };
}
