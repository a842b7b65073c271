// Fitted font sizes kept by what decides them, so that a slide shown again (a
// chorus, a step back, the same verse in another window of the same size) is
// sized without measuring its text over and over. Bounded: the least recently
// used size goes first.

export function createFitCache(limit = 256) {
  const sizes = new Map();
  return {
    get(key) {
      const size = sizes.get(key);
      if (size === undefined) return undefined;
      sizes.delete(key);
      sizes.set(key, size);
      return size;
    },
    set(key, size) {
      sizes.delete(key);
      sizes.set(key, size);
      if (sizes.size > limit) sizes.delete(sizes.keys().next().value);
    },
    clear: () => sizes.clear(),
    get size() { return sizes.size; },
  };
}

/** One cache for every stage of the page: the box and the inherited text style are part of each key. */
export const fitCache = createFitCache();

/**
 * What an element inherits that changes how its text wraps and how tall it is;
 * with the element's own markup and style it makes the key of its fitted size.
 */
export function inheritedTextKey(el) {
  const cs = el.ownerDocument.defaultView.getComputedStyle(el);
  return [cs.fontFamily, cs.fontWeight, cs.fontStyle, cs.fontStretch, cs.lineHeight, cs.letterSpacing,
    cs.wordSpacing, cs.textTransform, cs.whiteSpace, cs.fontVariantNumeric, el.clientWidth, el.clientHeight].join('|');
}

/** The key of a layer's fitted size, read once its text and box are in place and before it is measured. */
export function fitKey(el, inherited) {
  // Read only, as the cache's key: the layer's own style (its box) and its lines.
  return `${inherited}\n${el.style.cssText}\n${el.innerHTML}`;
}
