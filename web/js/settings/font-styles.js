// The per-language text styles of the Fonts page as data: which languages it
// lists, and how a change on a card merges into the saved styles.

const primary = (code) => String(code ?? '').split('-')[0].toLowerCase();

/**
 * The languages listed, in this order and without repeats: the song library's,
 * the installed Bibles', those added by hand, those that already have a style.
 * Each code is cut at its first "-" and lower-cased; empty codes are dropped.
 */
export function fontLanguages({ songLangs = [], versions = [], added = [], langFonts = {} } = {}) {
  const codes = [];
  const all = [...songLangs, ...versions.map((v) => v?.lang), ...added, ...Object.keys(langFonts ?? {})];
  for (const code of all.map(primary)) {
    if (code !== '' && !codes.includes(code)) codes.push(code);
  }
  return codes;
}

// A member equal to the theme's own value is not kept.
const keeps = (member, value) => value != null && value !== '' && !(member === 'scale' && Number(value) === 100);

/** The styles with one language's style changed by `patch`; an empty style is removed. */
export function mergeLanguageStyle(langFonts, code, patch) {
  const style = {};
  for (const [member, value] of Object.entries({ ...(langFonts?.[code] ?? {}), ...patch })) {
    if (keeps(member, value)) style[member] = value;
  }
  const next = { ...(langFonts ?? {}) };
  if (Object.keys(style).length) next[code] = style;
  else delete next[code];
  return next;
}
