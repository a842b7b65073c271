// Paint and box styling shared by shapes, pictures, groups and the widget panel.
// Pixel values of a theme are for a screen 1080 pixels high; k = H / 1080.

export const SHADOWS = Object.freeze({
  none: 'none',
  soft: '0 0.04em 0.12em rgba(0, 0, 0, 0.6)',
  strong: '0 0.05em 0.1em rgba(0, 0, 0, 0.9), 0 0 0.3em rgba(0, 0, 0, 0.7)',
});

/**
 * How far past its text each shadow can darken, in em: its offset and one and a
 * half blur radii, where the engine's blur ends.
 */
export const SHADOW_REACH = Object.freeze({ none: 0, soft: 0.22, strong: 0.45 });

/** Text shadow for a `shadow` setting; any other value gives none. */
export function textShadow(name) {
  return Object.prototype.hasOwnProperty.call(SHADOWS, name) ? SHADOWS[name] : 'none';
}

const HEX = /^#([0-9a-f]{6})$/i;

/** "rgba(r, g, b, a)" of a six-digit hex colour; black when the colour is malformed. */
export function rgba(hex, alpha) {
  const m = HEX.exec(String(hex ?? '').trim());
  const v = m ? parseInt(m[1], 16) : 0;
  const a = Math.max(0, Math.min(1, Number.isFinite(alpha) ? alpha : 1));
  return `rgba(${(v >> 16) & 255}, ${(v >> 8) & 255}, ${v & 255}, ${a})`;
}

const num = (v, d = 0) => (Number.isFinite(Number(v)) ? Number(v) : d);

/** CSS background of a layer's fill. */
export function fillPaint(layer) {
  const alpha = num(layer.fill_opacity, 100) / 100;
  if (layer.fill_mode === 'solid') return rgba(layer.fill, alpha);
  if (layer.fill_mode === 'gradient') {
    return `linear-gradient(${num(layer.angle, 180)}deg, ${rgba(layer.fill, alpha)}, ${rgba(layer.fill2, alpha)})`;
  }
  return 'transparent';
}

export function boxShadow(name, k) {
  if (name === 'soft') return `0 ${4 * k}px ${14 * k}px rgba(0, 0, 0, 0.35)`;
  if (name === 'strong') return `0 ${8 * k}px ${28 * k}px rgba(0, 0, 0, 0.6)`;
  return 'none';
}

export function dropShadow(name, k) {
  if (name === 'soft') return `drop-shadow(0 ${4 * k}px ${8 * k}px rgba(0, 0, 0, 0.4))`;
  if (name === 'strong') return `drop-shadow(0 ${8 * k}px ${16 * k}px rgba(0, 0, 0, 0.7))`;
  return 'none';
}

export function hasBorder(layer) {
  return Boolean(layer.border_color) && num(layer.border_width) > 0;
}

/** Sets the border of the box style on an element, or none. */
export function applyBorder(el, layer, k) {
  if (hasBorder(layer)) {
    const style = layer.border_style === 'dashed' ? 'dashed' : 'solid';
    el.style.border = `${num(layer.border_width) * k}px ${style} ${layer.border_color}`;
  } else {
    el.style.border = 'none';
  }
}

/** The box style: fill, corners, border, shadow and (optionally) padding. */
export function applyBoxStyle(el, layer, k, H, { padding = true } = {}) {
  el.style.background = fillPaint(layer);
  const radius = num(layer.radius);
  el.style.borderRadius = radius ? `${radius * k}px` : '0';
  applyBorder(el, layer, k);
  const shadowed = layer.fill_mode !== 'none' || hasBorder(layer);
  el.style.boxShadow = shadowed ? boxShadow(layer.box_shadow, k) : 'none';
  const pad = num(layer.pad);
  el.style.padding = padding && pad ? `${(H * pad) / 100}px` : '0';
}
