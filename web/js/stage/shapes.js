// Shape layers: rectangles and ellipses as styled boxes, triangles, lines and
// arrows as vector drawings stretched to the layer's box.
import { applyBoxStyle, dropShadow, hasBorder } from './box-style.js';

const SVG = 'http://www.w3.org/2000/svg';

// One counter for the whole page: the control window holds several stages, and a
// gradient id repeated in one document would paint every shape with the first.
let gradientCounter = 0;

const num = (v, d = 0) => (Number.isFinite(Number(v)) ? Number(v) : d);

function svgEl(doc, name, attrs) {
  const el = doc.createElementNS(SVG, name);
  for (const [k, v] of Object.entries(attrs)) el.setAttribute(k, String(v));
  return el;
}

function paintOf(doc, svg, layer) {
  if (layer.fill_mode === 'none') return 'none';
  const opacity = num(layer.fill_opacity, 100) / 100;
  if (layer.fill_mode !== 'gradient') return { color: layer.fill, opacity };
  gradientCounter += 1;
  const id = `vlg${gradientCounter}`;
  const rad = (num(layer.angle, 180) * Math.PI) / 180;
  const dx = Math.sin(rad);
  const dy = -Math.cos(rad);
  const grad = svgEl(doc, 'linearGradient', {
    id,
    gradientUnits: 'userSpaceOnUse',
    x1: 50 - 50 * dx,
    y1: 50 - 50 * dy,
    x2: 50 + 50 * dx,
    y2: 50 + 50 * dy,
  });
  grad.appendChild(svgEl(doc, 'stop', { offset: 0, 'stop-color': layer.fill, 'stop-opacity': opacity }));
  grad.appendChild(svgEl(doc, 'stop', { offset: 1, 'stop-color': layer.fill2, 'stop-opacity': opacity }));
  const defs = svgEl(doc, 'defs', {});
  defs.appendChild(grad);
  svg.appendChild(defs);
  return { color: `url(#${id})`, opacity: 1 };
}

function applyPaint(el, attr, paint) {
  if (paint === 'none') {
    el.setAttribute(attr, 'none');
    return;
  }
  el.setAttribute(attr, paint.color);
  el.setAttribute(`${attr}-opacity`, String(paint.opacity));
}

function vectorShape(doc, layer, k) {
  const svg = svgEl(doc, 'svg', { viewBox: '0 0 100 100', preserveAspectRatio: 'none' });
  svg.style.overflow = 'visible';
  svg.style.display = 'block';
  svg.style.width = '100%';
  svg.style.height = '100%';
  const paint = paintOf(doc, svg, layer);
  const isStroke = layer.shape === 'line' || layer.shape === 'arrow';
  const bw = num(layer.border_width);
  const width = isStroke ? Math.max(bw || 6, 1) * k : hasBorder(layer) ? bw * k : 0;
  const common = { 'vector-effect': 'non-scaling-stroke', 'stroke-linejoin': 'round', 'stroke-width': width };
  if (layer.border_style === 'dashed' && width > 0) {
    const unit = Math.max(width, 1);
    common['stroke-dasharray'] = `${2.5 * unit} ${1.5 * unit}`;
  }
  let el;
  if (isStroke) {
    const d = layer.shape === 'arrow' ? 'M0 50 L100 50 M78 12 L100 50 L78 88' : 'M0 50 L100 50';
    el = svgEl(doc, 'path', { d, fill: 'none', 'stroke-linecap': 'round', ...common });
    applyPaint(el, 'stroke', paint);
  } else {
    el = svgEl(doc, 'polygon', { points: '50,0 100,100 0,100', ...common });
    applyPaint(el, 'fill', paint);
    el.setAttribute('stroke', width > 0 ? layer.border_color : 'none');
  }
  svg.appendChild(el);
  if (layer.box_shadow && layer.box_shadow !== 'none') svg.style.filter = dropShadow(layer.box_shadow, k);
  return svg;
}

/** The element of a shape layer (not yet placed). */
export function buildShape(doc, layer, k, H) {
  const el = doc.createElement('div');
  el.className = 'layer layer-shape';
  el.style.opacity = String(num(layer.opacity, 100) / 100);
  if (layer.shape === 'triangle' || layer.shape === 'line' || layer.shape === 'arrow') {
    el.appendChild(vectorShape(doc, layer, k));
  } else {
    applyBoxStyle(el, layer, k, H, { padding: false });
    if (layer.shape === 'ellipse') el.style.borderRadius = '50%';
  }
  return el;
}
