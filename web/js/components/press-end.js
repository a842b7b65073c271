// The end of a mouse press, as pages that act on the press itself need it:
// the click of a press comes right after its release, so `fn` runs one turn
// later, once that click (if any) has been handled. A press released away from
// where it began gives no click; `fn` runs all the same.

/** Runs `fn` once the press going on in `doc` has ended and its click is past. */
export function afterPressEnds(doc, fn) {
  doc.addEventListener('pointerup', () => setTimeout(fn, 0), { once: true, capture: true });
}
