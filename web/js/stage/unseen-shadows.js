// Text shadows are black, so on a plain black stage a shadow that falls on nothing
// but the background changes no pixel; yet blurring them is most of the engine's
// work in painting a slide. Such a stage leaves them out.
import { SHADOW_REACH } from './box-style.js';

const BLACK = /^(#000|#000000|black)$/i;

/** The stage background is one plain black colour. */
export function isPlainBlack(bg) {
  return bg?.kind === 'color' && BLACK.test(String(bg.color ?? '').trim());
}

/** The farthest reach, in em, of the shadows named by the theme and its layers. */
export function shadowReach(theme) {
  const of = (name) => (Object.hasOwn(SHADOW_REACH, name) ? SHADOW_REACH[name] : 0);
  let reach = of(theme?.shadow);
  const visit = (layers) => {
    for (const layer of layers || []) {
      if (!layer) continue;
      reach = Math.max(reach, of(layer.shadow));
      visit(layer.children);
    }
  };
  visit(theme?.layers);
  return reach;
}

const grown = (r, by) => ({ left: r.left - by, top: r.top - by, right: r.right + by, bottom: r.bottom + by });
const meet = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

/**
 * Whether any text's shadow can reach another painted box. `boxes` are
 * { rect, text, reachPx } in page pixels, a text box with how far its shadow reaches.
 */
export function shadowsReachOthers(boxes) {
  return boxes.some((a, i) => {
    if (!a.text) return false;
    const area = grown(a.rect, a.reachPx);
    return boxes.some((b, j) => j !== i && meet(area, b.rect));
  });
}
