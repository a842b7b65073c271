// The icons js/icons.js names, each read from its SVG file in lucide-static.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

// Icon name -> lucide-static file name.
export const ICONS = {
  'play': 'play', 'pause': 'pause', 'volume-2': 'volume-2', 'volume-1': 'volume-1',
  'volume-x': 'volume-x', 'repeat': 'repeat', 'layout-grid': 'layout-grid', 'list': 'list',
  'music': 'music', 'eye': 'eye', 'eye-off': 'eye-off', 'lock': 'lock', 'unlock': 'lock-open',
  'chevron-right': 'chevron-right', 'chevron-down': 'chevron-down', 'folder': 'folder',
  'languages': 'languages', 'book': 'book', 'heading': 'heading', 'skip-forward': 'skip-forward',
  'clock': 'clock', 'timer': 'timer', 'type': 'type', 'image': 'image', 'square': 'square',
  'circle': 'circle', 'triangle': 'triangle', 'minus': 'minus', 'arrow-right': 'arrow-right',
};

const SHAPE = /<(path|rect|circle|line|polyline|polygon|ellipse)\b([^>]*?)\/?>/g;
// Attribute names carry digits too (x1, y2).
const ATTRIBUTE = /([A-Za-z_][\w.:-]*)="([^"]*)"/g;

/** The shapes of one SVG text: [tag, {attribute: value}] in document order. */
export function shapesOfSvg(svg) {
  const shapes = [];
  for (const [, tag, attrs] of svg.matchAll(SHAPE)) {
    shapes.push([tag, Object.fromEntries([...attrs.matchAll(ATTRIBUTE)].map(([, key, value]) => [key, value]))]);
  }
  return shapes;
}

export function iconSvg(modules, source) {
  return readFileSync(join(modules, 'lucide-static', 'icons', `${source}.svg`), 'utf8');
}

export function iconTable(modules) {
  const table = {};
  for (const [name, source] of Object.entries(ICONS)) {
    const shapes = shapesOfSvg(iconSvg(modules, source));
    if (shapes.length === 0) throw new Error(`lucide-static icon "${source}" holds no shapes`);
    table[name] = shapes;
  }
  return table;
}
