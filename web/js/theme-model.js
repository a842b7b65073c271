// The page-side shape of a theme: complete layers with the same defaults as the
// back end, and the theme drawn when none is available. A back-end test
// (tests/cpp/themes/page_theme_test.cpp) holds both equal to its own defaults.

const LAYER_DEFAULTS = Object.freeze({
  name: '',
  visible: true,
  locked: false,
  x: 10,
  y: 10,
  w: 20,
  h: 20,
  opacity: 100,
  rotation: 0,
  font: null,
  weight: null,
  color: null,
  align: null,
  valign: null,
  shadow: null,
  line_height: null,
  size_mode: 'fixed',
  size: 6,
  shrink: true,
  scale: 100,
  fill_mode: 'solid',
  fill: '#1c6dd0',
  fill2: '#0b1d3a',
  angle: 180,
  fill_opacity: 100,
  radius: 0,
  border_color: null,
  border_width: 0,
  border_style: 'solid',
  box_shadow: 'none',
  pad: 0,
  text: '',
  layout: 'row',
  hide_when_empty: true,
  shape: 'rectangle',
  media_id: null,
  fit: 'contain',
  clock_format: '24h',
  show_seconds: false,
  source: 'item',
  next_lines: 'full',
  direction: 'column',
  gap: 1,
  grow: 1,
});

/** A complete layer of the given id and kind, with `extra` over the defaults. */
export function blankLayer(id, kind, extra = {}) {
  return { id, kind, ...LAYER_DEFAULTS, children: [], ...extra };
}

function autoText(id, kind, extra = {}) {
  return blankLayer(id, kind, { fill_mode: 'none', size_mode: 'auto', ...extra });
}

function deepFreeze(value) {
  if (value && typeof value === 'object') {
    Object.values(value).forEach(deepFreeze);
    Object.freeze(value);
  }
  return value;
}

export const FALLBACK_THEME = deepFreeze({
  font: 'sans',
  weight: 500,
  color: '#ffffff',
  align: 'center',
  shadow: 'soft',
  line_height: 1.5,
  transition: 'fade',
  transition_ms: 250,
  background: {
    mode: 'inherit',
    color: '#000000',
    color2: '#16427a',
    angle: 180,
    media_id: null,
    fit: 'cover',
    dim: 0,
  },
  layers: [
    autoText('g1', 'group', {
      name: 'Text',
      x: 5,
      y: 4,
      w: 90,
      h: 92,
      children: [
        autoText('t1', 'lyrics'),
        autoText('t2', 'translit', { scale: 62, opacity: 80 }),
        autoText('t3', 'reference', { scale: 50, opacity: 85 }),
      ],
    }),
  ],
});
