// Font stacks, per-language text styles and the drawing of text lines.

export const DEFAULT_FONT_STACK = '"Inter", "Noto Sans Malayalam", "Noto Sans Tamil", sans-serif';

/** CSS font-family text for a theme or layer font name. */
export function fontStack(name) {
  if (!name || name === 'sans' || name === 'serif') return DEFAULT_FONT_STACK;
  const clean = String(name).replace(/["\\]/g, '');
  if (!clean) return DEFAULT_FONT_STACK;
  return `"${clean}", ${DEFAULT_FONT_STACK}`;
}

let languageStyles = {};

/** Replaces the per-language text styles (language code -> font, weight, line_height, scale). */
export function setLanguageStyles(map) {
  languageStyles = map && typeof map === 'object' ? { ...map } : {};
}

/** The language styles as JSON text, part of a stage's redraw key. */
export function languageStylesKey() {
  return JSON.stringify(languageStyles);
}

function styleFor(lang) {
  if (!lang) return null;
  const code = String(lang).split('-')[0];
  const style = Object.prototype.hasOwnProperty.call(languageStyles, code) ? languageStyles[code] : null;
  return style && typeof style === 'object' ? style : null;
}

function lineClass(line) {
  if (line.first) return 'line tl tl-first';
  if (line.tl) return 'line tl';
  return 'line';
}

/** Appends one block per line; text always goes in as text. */
export function renderLines(container, lines, { preview = false } = {}) {
  const doc = container.ownerDocument;
  for (const line of lines || []) {
    if (!line) continue;
    const el = doc.createElement('div');
    el.className = lineClass(line);
    if (line.lang) el.lang = String(line.lang);
    el.textContent = line.text == null ? '' : String(line.text);
    const style = styleFor(line.lang);
    if (style) {
      if (style.font) el.style.fontFamily = fontStack(style.font);
      if (style.weight) el.style.fontWeight = String(style.weight);
      if (!preview) {
        if (style.line_height) el.style.lineHeight = String(style.line_height);
        const scale = Number(style.scale);
        if (Number.isFinite(scale) && scale > 0 && scale !== 100) el.style.fontSize = `${scale / 100}em`;
      }
    }
    container.appendChild(el);
  }
}
