// Turns a column of text (and its transliteration) into the display lines that the
// slide lists, the previews and the output screens draw, by transliteration mode.

import { supports, transliterate } from './vendor/glyphshift/index.js';

// Characters that need no Latin reading: white space, Latin (with its extensions)
// and general punctuation.
const LATIN_ONLY =
  /^[\t\n\u000B\f\r \u00A0\u1680\u2000-\u200A\u2028\u2029\u202F\u205F\u3000\uFEFF\u0000-\u024F\u1E00-\u1EFF\u2000-\u206F]*$/;

export function isLatinOnly(line) {
  return LATIN_ONLY.test(line);
}

export function canTransliterate(lang) {
  return supports(lang);
}

export function autoTransliterate(text, lang) {
  return transliterate(text, lang);
}

function latinLines(column, lyricLines) {
  if (typeof column.translit === 'string' && column.translit !== '') return column.translit.split('\n');
  if (supports(column.lang)) return lyricLines.map((line) => transliterate(line, column.lang));
  return [];
}

export function buildColumn(column, mode) {
  const lang = column.lang;
  const lyricLines = String(column.text ?? '').split('\n');
  const latin = latinLines(column, lyricLines);
  const ref = column.ref;
  if (mode === 'off' || latin.length === 0) {
    return { ref, lines: lyricLines.map((text) => ({ text, lang })) };
  }
  const needed = latin.map((line, i) => {
    const lyric = lyricLines[i];
    return !(lyric !== undefined && (isLatinOnly(lyric) || lyric === line));
  });
  if (mode === 'only') {
    return {
      ref,
      lines: latin.map((line, i) => ({
        text: needed[i] ? line : (lyricLines[i] ?? line),
        lang: 'en',
      })),
    };
  }
  return {
    ref,
    lines: [
      ...lyricLines.map((text) => ({ text, lang })),
      ...latin.map((line, i) => ({ text: needed[i] ? line : '', lang: 'en', tl: true, first: i === 0 })),
    ],
  };
}
