// The registry the rest of the front end calls: language code to scheme.
// Codes match exactly, so "ml-IN" has no scheme.

import { transliterate as run } from './engine.js';
import { SCHEMES } from './schemes.js';

export function supports(lang) {
  return typeof lang === 'string' && Object.hasOwn(SCHEMES, lang);
}

export function transliterate(text, lang) {
  return supports(lang) ? run(SCHEMES[lang], text) : text;
}
