// Reading what the operator types into the theme editor's fields, with the
// same limits as the back end. Pure.

/** The typed number on the field's step and range (two decimals), or null when it is none. */
export function readNumber(text, { min, max, step }) {
  const value = Number(String(text).trim().replace(',', '.'));
  if (String(text).trim() === '' || !Number.isFinite(value)) return null;
  const stepped = Math.round(value / step) * step;
  return Math.round(Math.min(max, Math.max(min, stepped)) * 100) / 100;
}

/** The back end's message when the rectangle would leave the screen, else null. */
export function positionError({ x, y, w, h }) {
  return x + w > 100.001 || y + h > 100.001 ? 'A layer must stay inside the screen.' : null;
}

/** At most `max` code points, never half of a surrogate pair. */
export function cutToCodePoints(text, max) {
  const points = Array.from(String(text ?? ''));
  return points.length <= max ? String(text ?? '') : points.slice(0, max).join('');
}

const r2 = (v) => Math.round(v * 100) / 100;

/** Lines the layers up on their common left, centre, right, top, middle or bottom; false with fewer than two. */
export function alignLayers(layers, how) {
  if (layers.length < 2) return false;
  const left = Math.min(...layers.map((l) => l.x));
  const right = Math.max(...layers.map((l) => l.x + l.w));
  const top = Math.min(...layers.map((l) => l.y));
  const bottom = Math.max(...layers.map((l) => l.y + l.h));
  for (const l of layers) {
    if (how === 'left') l.x = r2(left);
    if (how === 'centre') l.x = r2((left + right) / 2 - l.w / 2);
    if (how === 'right') l.x = r2(right - l.w);
    if (how === 'top') l.y = r2(top);
    if (how === 'middle') l.y = r2((top + bottom) / 2 - l.h / 2);
    if (how === 'bottom') l.y = r2(bottom - l.h);
  }
  return true;
}

export const isLineShape = (layer) => layer.kind === 'shape' && (layer.shape === 'line' || layer.shape === 'arrow');

/** A line or an arrow is drawn in its fill colour: it never has no fill. */
export function fillLine(layer) {
  if (!isLineShape(layer) || layer.fill_mode !== 'none') return false;
  layer.fill_mode = 'solid';
  return true;
}

/** Switches the figure; a line or an arrow gets a stroke of at least 4 so it shows. */
export function setShape(layer, shape) {
  layer.shape = shape;
  if (!isLineShape(layer)) return;
  layer.border_width = Math.max(4, Number(layer.border_width) || 0);
  fillLine(layer);
}

/** The text size of a fixed layer in pixels on a 1080p and a 720p screen. */
export const fixedSizePixels = (size) => [Math.round(size * 10.8), Math.round(size * 7.2)];
