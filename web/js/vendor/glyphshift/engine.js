// Phonetic transliteration of Brahmic (abugida) scripts into Latin letters.
// A scheme is pure data (see schemes.js); the engine runs the same ordered passes
// over any scheme. Passes are plain regular-expression replacements, compiled once
// per scheme and kept in a WeakMap beside it.

const INVISIBLES = /[\u200B\u200C\u200D\uFEFF]/g;

// White space as the passes mean it, spelled out rather than left to \s.
const WHITE_SPACE =
  '\\t\\n\\u000B\\f\\r \\u00A0\\u1680\\u2000-\\u200A\\u2028\\u2029\\u202F\\u205F\\u3000\\uFEFF';
const DEFAULT_BOUNDARY_CHARS = [' ', ')', '.', ';', ',', '"', "'", '/', '%', '!'];

const compiled = new WeakMap();

function escapeRegExp(text) {
  return text.replace(/[\\^$.*+?()[\]{}|\-/]/g, '\\$&');
}

function escapeClassChar(ch) {
  return /[\\\]^\-]/.test(ch) ? `\\${ch}` : ch;
}

function lookupOf(table) {
  const map = new Map();
  for (const [key, latin] of table || []) if (!map.has(key)) map.set(key, latin);
  return map;
}

function alternation(table) {
  return table.map(([key]) => escapeRegExp(key)).join('|');
}

// "key followed by a modifier": the alternations keep table order, so the regex
// engine's backtracking tries keys (and then modifiers) exactly in that order.
function withSignRule(table, modifiers, modifierLatin) {
  if (!table.length || !modifiers.length) return null;
  const latin = lookupOf(table);
  return {
    re: new RegExp(`(${alternation(table)})(${alternation(modifiers)})`, 'g'),
    replace: (_, key, mod) => latin.get(key) + modifierLatin.get(mod),
  };
}

function keyRules(table, build) {
  return (table || []).map(([key, latin]) => build(escapeRegExp(key), latin));
}

function compile(scheme) {
  const virama = escapeRegExp(scheme.virama);
  const inherent = scheme.inherentVowel ?? 'a';
  const finalVowel = scheme.wordFinalViramaVowel ?? '';
  const boundary = (scheme.wordBoundaryChars ?? DEFAULT_BOUNDARY_CHARS).map(escapeClassChar).join('');
  const wordEnd = `[${WHITE_SPACE}${boundary}]`;
  const modifiers = scheme.modifiers || [];
  const modifierLatin = lookupOf(modifiers);
  // Latin text in replacements is literal: "$" must not act as a group reference.
  const lit = (text) => () => text;

  const rules = [
    { re: INVISIBLES, replace: lit('') },
    withSignRule(scheme.compounds, modifiers, modifierLatin),
    withSignRule(scheme.vowels, modifiers, modifierLatin),
    withSignRule(scheme.consonants, modifiers, modifierLatin),
    ...keyRules(scheme.compounds, (key, latin) => [
      { re: new RegExp(`${key}${virama}([A-Za-z0-9_])`, 'g'), replace: (_, next) => latin + next },
      { re: new RegExp(`${key}${virama}`, 'g'), replace: lit(latin + finalVowel) },
      { re: new RegExp(key, 'g'), replace: lit(latin + inherent) },
    ]).flat(),
    ...keyRules(scheme.consonants, (key, latin) => ({
      re: new RegExp(`${key}(?!${virama})`, 'g'), replace: lit(latin + inherent),
    })),
    ...keyRules(scheme.consonants, (key, latin) => ({
      re: new RegExp(`${key}${virama}(?!${wordEnd})`, 'g'), replace: lit(latin),
    })),
    ...keyRules(scheme.consonants, (key, latin) => ({
      re: new RegExp(`${key}${virama}`, 'g'), replace: lit(latin + finalVowel),
    })),
    ...keyRules(scheme.vowels, (key, latin) => ({ re: new RegExp(key, 'g'), replace: lit(latin) })),
    ...keyRules(scheme.finals, (key, latin) => ({ re: new RegExp(key, 'g'), replace: lit(latin) })),
    ...keyRules(scheme.nasal, (key, latin) => ({ re: new RegExp(key, 'g'), replace: lit(latin) })),
    ...keyRules(modifiers, (key, latin) => ({ re: new RegExp(key, 'g'), replace: lit(latin) })),
  ].filter(Boolean);

  // Every character any rule can act on; a text with none of them needs no pass
  // after the invisible characters are gone (most lines of an English song).
  const scriptChars = new Set(scheme.virama);
  for (const table of [scheme.vowels, scheme.compounds, scheme.consonants, modifiers, scheme.finals, scheme.nasal]) {
    for (const [key] of table || []) for (const ch of key) scriptChars.add(ch);
  }
  return { rules, scriptChars };
}

function compiledFor(scheme) {
  let c = compiled.get(scheme);
  if (!c) {
    c = compile(scheme);
    compiled.set(scheme, c);
  }
  return c;
}

function hasScriptChar(text, scriptChars) {
  for (const ch of text) if (scriptChars.has(ch)) return true;
  return false;
}

export function transliterate(scheme, text) {
  const { rules, scriptChars } = compiledFor(scheme);
  let out = String(text ?? '').replace(rules[0].re, rules[0].replace);
  if (!hasScriptChar(out, scriptChars)) return out;
  for (let i = 1; i < rules.length; i++) out = out.replace(rules[i].re, rules[i].replace);
  return out;
}
