// Text fitting: the largest font size at which a layer's text fits its box.
import { fitKey } from './fit-cache.js';

/**
 * Bisection over font sizes in pixels. `apply(size)` sets the size, `overflows()`
 * measures. Seeded with the last fitted size (`guess`), consecutive slides of
 * similar length settle in two or three measurements. The result may lie up to
 * 2 px below the largest size that fits; `lo` is returned even when it overflows.
 */
export function bisect(apply, overflows, availableHeight, cap, lo = 16, guess = 0) {
  const limit = Math.min(availableHeight / 2, cap == null ? Infinity : cap);
  let hi = Math.max(2 * lo, Math.floor(limit));
  if (guess > lo && guess < hi) {
    apply(guess);
    if (overflows()) {
      hi = guess - 1;
    } else {
      lo = guess;
      apply(guess + 3);
      if (overflows()) {
        apply(lo);
        return lo;
      }
      lo = guess + 3;
    }
  }
  while (hi - lo > 2) {
    const mid = Math.floor((lo + hi) / 2);
    apply(mid);
    if (overflows()) hi = mid - 1;
    else lo = mid;
  }
  apply(lo);
  return lo;
}

function boxOverflows(el) {
  return el.scrollHeight > el.clientHeight || el.scrollWidth > el.clientWidth;
}

/** The element or any of its direct children overflows its inner box. */
export function overflowsBox(el) {
  if (boxOverflows(el)) return true;
  for (const child of el.children) {
    if (boxOverflows(child)) return true;
  }
  return false;
}

function verticalPadding(el) {
  const cs = el.ownerDocument.defaultView.getComputedStyle(el);
  return (parseFloat(cs.paddingTop) || 0) + (parseFloat(cs.paddingBottom) || 0);
}

/**
 * A first guess for a layer never fitted before: the size at which its lines,
 * unwrapped, would fill the available height. Wrapping only makes the real size
 * smaller, so the search usually starts one or two steps from the answer.
 */
export function estimateSize(lineCount, available, lineHeightRatio) {
  if (!(lineCount > 0) || !(available > 0) || !(lineHeightRatio > 0)) return 0;
  return Math.floor(available / (lineCount * lineHeightRatio));
}

function lineHeightRatio(line) {
  const cs = line.ownerDocument.defaultView.getComputedStyle(line);
  const fontSize = parseFloat(cs.fontSize);
  const lineHeight = parseFloat(cs.lineHeight);
  return fontSize > 0 && lineHeight > 0 ? lineHeight / fontSize : 1.2;
}

function coldGuess(el, available) {
  const lines = el.querySelectorAll('.line');
  if (lines.length === 0) return 0;
  return estimateSize(lines.length, available, lineHeightRatio(lines[0]));
}

/**
 * Sizes a text layer or group. `fitted` maps layer ids to the size that fitted
 * last time; it is only a hint for the next search. With `cache` (and the key of
 * what the element inherits, `inherited`), a layer whose markup, box and
 * inherited style were fitted before takes that size without being measured.
 */
export function fitLayer(el, layer, stageHeight, fitted, cache = null, inherited = '') {
  const fixed = layer.size_mode === 'fixed';
  const cap = fixed ? (stageHeight * Number(layer.size ?? 6)) / 100 : null;
  const apply = (px) => {
    el.style.fontSize = `${px}px`;
  };
  apply(fixed ? cap : 16);
  if (fixed && layer.shrink === false) return cap;
  const key = cache ? fitKey(el, inherited) : null;
  const known = cache?.get(key);
  if (known !== undefined) {
    apply(known);
    fitted.set(layer.id, known);
    return known;
  }
  const size = measureFit(el, layer, fixed, cap, apply, fitted);
  cache?.set(key, size);
  return size;
}

function measureFit(el, layer, fixed, cap, apply, fitted) {
  const overflows = () => overflowsBox(el);
  if (fixed && !overflows()) return cap;
  const available = el.clientHeight - verticalPadding(el);
  const hint = fitted.get(layer.id) ?? coldGuess(el, available);
  const size = bisect(apply, overflows, available, cap, fixed ? 8 : 16, hint);
  fitted.set(layer.id, size);
  return size;
}
