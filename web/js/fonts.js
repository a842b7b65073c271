// The computer's font families, asked for once while the page lives, and what
// a font choice offers for a language.
import { listSystemFonts } from './api.js';

/** Language code -> the script tag its text needs; a language not here is not filtered. */
export const SCRIPT_OF = Object.freeze({
  ml: 'ml', ta: 'ta', te: 'te', kn: 'kn', hi: 'hi', bn: 'bn', gu: 'gu', pa: 'pa', or: 'or', si: 'si', en: 'latin',
  mr: 'hi', ne: 'hi', sa: 'hi', as: 'bn',
  es: 'latin', fr: 'latin', de: 'latin', it: 'latin', pt: 'latin', nl: 'latin', sv: 'latin', da: 'latin',
  fi: 'latin', pl: 'latin', id: 'latin', ms: 'latin', tr: 'latin', vi: 'latin', sw: 'latin',
});

const SAMPLES = Object.freeze({
  ml: 'ദൈവം സ്നേഹം ആകുന്നു',
  ta: 'தேவன் அன்பாகவே இருக்கிறார்',
  te: 'దేవుడు ప్రేమాస్వరూపి',
  kn: 'ದೇವರು ಪ್ರೀತಿಯಾಗಿದ್ದಾನೆ',
  hi: 'परमेश्वर प्रेम है',
  bn: 'ঈশ্বর প্রেম',
  en: 'God is love',
});

export const DEFAULT_FONT_LABEL = 'Default (Inter, with Noto for Malayalam and Tamil)';
export const SAME_AS_THEME_LABEL = 'Same as theme';

let fonts = null;

/** A promise of [{ name, scripts }]; a failed command gives an empty list. */
export function loadSystemFonts() {
  if (!fonts) {
    fonts = Promise.resolve()
      .then(() => listSystemFonts())
      .then((list) => (Array.isArray(list) ? list.filter((f) => f && typeof f.name === 'string') : []), () => []);
  }
  return fonts;
}

/** The language's sample sentence, else its name for itself, else the code. */
export function sampleText(lang) {
  const code = String(lang ?? '');
  if (Object.prototype.hasOwnProperty.call(SAMPLES, code)) return SAMPLES[code];
  try {
    const own = new Intl.DisplayNames([code], { type: 'language' }).of(code);
    if (own && own !== code) return own;
  } catch {
    // not a language tag the locale data knows
  }
  return code;
}

/**
 * What a font choice shows: `options` [{ value, label }] and the `note` under it
 * (null for none). `fonts` is the installed list, or null while it loads.
 */
export function fontChoices({ value = '', fonts: installed = null, script = null, inherit = false } = {}) {
  const options = [];
  if (inherit) options.push({ value: '', label: SAME_AS_THEME_LABEL });
  options.push({ value: 'sans', label: DEFAULT_FONT_LABEL });
  const fits = (f) => !script || (Array.isArray(f.scripts) && f.scripts.includes(script));
  for (const f of installed ?? []) if (fits(f)) options.push({ value: f.name, label: f.name });

  let note = null;
  if (value && !options.some((o) => o.value === value)) {
    const known = installed?.find((f) => f.name === value);
    let label = value;
    if (installed && known) label = `${value} (may lack this language)`;
    else if (installed) label = `${value} (not installed)`;
    options.push({ value, label });
  }
  if (installed && value && value !== 'sans' && value !== 'serif' && !installed.some((f) => f.name === value)) {
    note = `"${value}" is not installed on this computer, so the bundled font is used instead.`;
  }
  return { options, note };
}
