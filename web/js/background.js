// Background settings: what the stage draws for one (`resolveBackground`), how a
// button or chip names it (`describeBackground`), and the record the events
// store takes (`toPayload`).
import { mediaUrl, thumbUrl } from './media.js';

export const DIMS = [[0, 'None'], [20, '20%'], [40, '40%'], [60, '60%'], [80, '80%']];
export const FITS = [['cover', 'Fill the screen (crop)'], ['contain', 'Fit inside (no crop)'], ['stretch', 'Stretch']];
export const FIT_CSS = { cover: 'cover', contain: 'contain', stretch: 'fill' };
export const BACKGROUND_KINDS = ['image', 'video'];

// The setting itself, or the display settings' default when there is none.
function sourceOf(bg, display) {
  if (bg) return bg;
  return {
    mode: display?.bgMode, color: display?.bg, media_id: display?.bgMedia, dim: display?.bgDim, fit: display?.bgFit,
  };
}

// The library record a media setting shows, or null when it has no file to show.
function recordWithFile(source, media) {
  if (source?.mode !== 'media' || source.media_id == null) return null;
  const m = media?.[source.media_id];
  return m && typeof m.path === 'string' && m.path !== '' ? m : null;
}

const colorOf = (source, display) => source?.color || display?.bg || '#000000';

export function resolveBackground(bg, display, media) {
  const source = sourceOf(bg, display);
  const text = bg?.text || null;
  const m = recordWithFile(source, media);
  if (!m) return { kind: 'color', color: colorOf(source, display), text };
  const out = { url: mediaUrl(m), dim: Number(source.dim) || 0, fit: source.fit || 'cover', color: '#000000', text };
  if (source.once === true) {
    Object.assign(out, { once: true, mediaId: m.id, autoplay: source.autoplay !== false, loop: source.loop === true });
  }
  if (m.kind === 'video') return { kind: 'video', poster: thumbUrl(m), ...out };
  return { kind: 'image', ...out };
}

export function describeBackground(bg, display, media) {
  const source = sourceOf(bg, display);
  const m = recordWithFile(source, media);
  if (m) return { color: '#000000', image: thumbUrl(m) || mediaUrl(m), label: m.name };
  const color = colorOf(source, display);
  return { color, image: null, label: `Colour ${color}` };
}

export function toPayload(bg) {
  return {
    mode: bg?.mode,
    color: bg?.color ?? null,
    media_id: bg?.media_id ?? null,
    dim: bg?.dim || 0,
    text: bg?.text ?? null,
    fit: bg?.fit ?? null,
  };
}
