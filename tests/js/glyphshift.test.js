import { test } from 'node:test';
import assert from 'node:assert/strict';
import { supports, transliterate } from '../../web/js/vendor/glyphshift/index.js';

function table(lang, rows) {
  for (const [input, expected, why] of rows) {
    assert.equal(transliterate(input, lang), expected, `${why ?? ''} ${JSON.stringify(input)}`);
  }
}

test('Malayalam letters, vowel signs and anusvara', () => {
  table('ml', [
    ['ക', 'ka', 'inherent vowel'],
    ['കി', 'ki', 'vowel sign replaces it'],
    ['മലയാളം', 'malayaalam', 'long vowel sign and anusvara'],
    ['ആ', 'aa', 'independent vowel'],
    ['കു്', 'ku', 'two-character sign wins over plain u'],
    ['ദുഃഖം', 'duakham', 'visarga is a modifier'],
    ['1 കൊരി', '1 kori', 'digits pass through'],
  ]);
});

test('Malayalam conjuncts and table order', () => {
  table('ml', [
    ['ക്ക', 'kka'],
    ['എന്റെ', 'ente', 'cluster with vowel sign'],
    ['ഉണ്ട്', 'undu', 'cluster with virama at the end of the text'],
    ['ക്ക്', 'kku'],
    ['ക്ക്ക', 'kkuka', 'a following script letter is not yet Latin'],
    ['ക്ക്കി', 'kkki', 'the next consonant was already Latin'],
    ['ന്ത്യാ', 'nthyaa', 'longer cluster with a vowel sign'],
    ['ന്ത്യം', 'nthuyam', 'the shorter cluster comes first in the table'],
    ['\u0D15\u0D4D\u200C\u0D15', 'kka', 'zero-width non-joiner removed first'],
    ['\u0D15\u200D\u0D3F', 'ki', 'zero-width joiner removed first'],
  ]);
});

test('Malayalam chillu letters and word-final virama', () => {
  table('ml', [
    ['ഞാൻ', 'njaan'],
    ['അവർ', 'avar'],
    ['അവൾ', 'aval'],
    ['ആണ്', 'aan', 'end of text: no vowel'],
    ['ആണ് ', 'aanu ', 'before white space'],
    ['ആണ്.', 'aanu.', 'before a boundary character'],
    ['ആണ്\u00A0x', 'aanu\u00A0x', 'no-break space is white space'],
    ['ആണ്-x', 'aan-x', 'a hyphen is no word boundary'],
    ['കർത്താവ്', 'kartthaav'],
    ['കർത്താവ് എന്റെ', 'kartthaavu ente'],
  ]);
});

test('Tamil', () => {
  table('ta', [
    ['தமிழ்', 'thamizh'],
    ['தமிழ் ', 'thamizh ', 'empty word-final vowel'],
    ['நன்றி', 'nandri'],
    ['இயேசு', 'iyechu'],
    ['ஃ', 'h'],
  ]);
});

test('text the engine does not touch', () => {
  table('ml', [
    ['', ''],
    ['Hello', 'Hello'],
    ['\u0D4D', '\u0D4D', 'virama without a consonant'],
    ['நன்றி', 'நன்றி', 'another script'],
    ['$& $1 ക', '$& $1 ka', 'replacement patterns in the text stay literal'],
  ]);
});

test('mixed-script lines keep Latin words, punctuation and line feeds', () => {
  table('ml', [
    ['Jesus എന്റെ Lord!', 'Jesus ente Lord!'],
    ['ആണ്\nആണ്', 'aanu\naan', 'a line feed is white space'],
    ['(ആണ്)', '(aanu)'],
  ]);
});

test('registry matches codes exactly', () => {
  assert.deepEqual(['ml', 'ta', 'en', 'hi', 'ml-IN', 'ML', '', null, 'toString'].map(supports),
    [true, true, false, false, false, false, false, false, false]);
  for (const lang of ['en', 'hi', 'ml-IN']) assert.equal(transliterate('മലയാളം', lang), 'മലയാളം');
});
