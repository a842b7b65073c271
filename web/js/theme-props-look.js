// The properties of pictures and shapes: Image, Border, Look; and the gradient
// direction rows the theme's background shares.
import { BG_PRESETS, FG_PRESETS } from './components/color-control.js';
import { button } from './components/form.js';
import { settingRow } from './components/setting-row.js';
import { fillLine, isLineShape, setShape } from './theme-fields.js';
import { SHADOWS } from './theme-props-text.js';

const SHAPES = [
  { value: 'rectangle', label: 'Rectangle' }, { value: 'ellipse', label: 'Ellipse' }, { value: 'triangle', label: 'Triangle' },
  { value: 'line', label: 'Line' }, { value: 'arrow', label: 'Arrow' },
];
const STYLES = [{ value: 'solid', label: 'Solid' }, { value: 'dashed', label: 'Dashed' }];
const FILL_NONE = { value: 'none', label: 'None' };
const FILLS = [{ value: 'solid', label: 'Solid colour' }, { value: 'gradient', label: 'Gradient' }];
const QUICK_DIRECTIONS = [['↓', 180], ['↑', 0], ['→', 90], ['←', 270], ['↘', 135], ['↗', 45]];

/** "Direction" of a gradient with its quick buttons. */
export function directionRow(f, target) {
  const row = f.num('Direction', 'angle', [0, 360, 5], '°', target);
  row.querySelector('.setting-control')
    .append(...f.patchButtons(QUICK_DIRECTIONS.map(([arrow, angle]) => [arrow, { angle }, `${angle}°`]), target));
  return row;
}

/** `pick(onPick)` opens the media picker. */
export function imageRows(f, l, layer, pick) {
  return [
    settingRow('Image', button(l.media_id != null ? 'Change image' : 'Choose an image', 'btn small', () => pick((item) => {
      const o = layer();
      if (!o) return;
      o.media_id = item.id;
      f.changed();
    }))),
    f.choice('Fit', 'fit', [{ value: 'contain', label: 'Fit inside' }, { value: 'cover', label: 'Fill (crop)' }, { value: 'stretch', label: 'Stretch' }], layer),
    f.num('Opacity', 'opacity', [0, 100, 5], '%', layer),
  ];
}

function borderLineRows(f, layer) {
  return [
    f.num('Border', 'border_width', [0, 20, 1], 'px', layer),
    f.colour('Border colour', 'border_color', FG_PRESETS, layer, { clear: 'None' }),
    f.choice('Border style', 'border_style', STYLES, layer),
    f.choice('Shadow', 'box_shadow', SHADOWS, layer),
  ];
}

export function borderRows(f, layer) {
  return [f.num('Corner radius', 'radius', [0, 200, 2], 'px', layer), ...borderLineRows(f, layer)];
}

function fillRows(f, l, layer) {
  const line = isLineShape(l);
  const rows = [f.choice('Fill', 'fill_mode', line ? FILLS : [FILL_NONE, ...FILLS], layer)];
  if (l.fill_mode === 'solid') rows.push(f.colour('Colour', 'fill', BG_PRESETS, layer));
  if (l.fill_mode === 'gradient') {
    rows.push(f.colour('Colour 1', 'fill', BG_PRESETS, layer), f.colour('Colour 2', 'fill2', BG_PRESETS, layer));
    if (!line) rows.push(directionRow(f, layer));
  }
  rows.push(f.num('Fill opacity', 'fill_opacity', [0, 100, 5], '%', layer));
  return rows;
}

/** The Look tab up to and after "In group", which the caller puts between. */
export function lookRows(f, l, layer) {
  // A line or an arrow shows its fill colour: opening one without a fill gives it one.
  fillLine(l);
  const head = [f.choice('Shape', 'shape', SHAPES, layer, { then: (o) => setShape(o, o.shape) })];
  const tail = fillRows(f, l, layer);
  if (isLineShape(l)) {
    tail.push(
      f.num('Thickness', 'border_width', [1, 20, 1], 'px', layer),
      f.choice('Style', 'border_style', STYLES, layer),
      f.choice('Shadow', 'box_shadow', SHADOWS, layer),
    );
  } else {
    if (l.shape === 'rectangle') tail.push(f.num('Corner radius', 'radius', [0, 200, 2], 'px', layer));
    tail.push(...borderLineRows(f, layer));
  }
  tail.push(f.num('Opacity', 'opacity', [0, 100, 5], '%', layer));
  return { head, tail };
}
