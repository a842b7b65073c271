// Slide transitions: two-step animations of opacity and transform.

export const FRAMES = Object.freeze({
  fade: [{ opacity: 0 }, { opacity: 1 }],
  slide: [{ opacity: 0, transform: 'translateY(14px)' }, { opacity: 1, transform: 'none' }],
  slideleft: [{ opacity: 0, transform: 'translateX(48px)' }, { opacity: 1, transform: 'none' }],
  slideright: [{ opacity: 0, transform: 'translateX(-48px)' }, { opacity: 1, transform: 'none' }],
  zoom: [{ opacity: 0, transform: 'scale(0.96)' }, { opacity: 1, transform: 'none' }],
});

/** Plays the named transition once on the element; other names draw nothing. */
export function playTransition(el, name, ms = 250) {
  if (!Object.prototype.hasOwnProperty.call(FRAMES, name) || typeof el.animate !== 'function') return null;
  return el.animate(FRAMES[name], { duration: Math.max(0, Number(ms) || 0), easing: 'ease-out' });
}
