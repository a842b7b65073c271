import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { languageChoices, pickerRows, saveLanguage } from '../../web/js/components/language-select.js';
import { fontLanguages, mergeLanguageStyle } from '../../web/js/settings/font-styles.js';
import { fakeStorage, restoreStorage, useStorage } from './storage-support.js';

afterEach(restoreStorage);

const LANGS = [
  { code: 'af', name: 'Afrikaans' }, { code: 'gu', name: 'Gujarati' }, { code: 'ml', name: 'Malayalam' },
  { code: 'pt', name: 'Portuguese' }, { code: 'en', name: 'English' },
];
const codes = (rows) => rows.map((r) => r.code);

test('the language picker finds names and codes and offers a short unknown code', () => {
  const cases = [
    ['', ['af', 'gu', 'ml', 'pt', 'en']],
    ['gu', ['gu', 'pt']], // code match and a name holding "gu"
    ['  GU ', ['gu', 'pt']],
    ['mala', ['ml']],
    ['xyz', ['xyz']],
    ['xyzw', []],
    ['x1', []],
    ['en', ['en']], // a listed code gives no extra row
  ];
  for (const [query, expected] of cases) assert.deepEqual(codes(pickerRows(query, LANGS)), expected, query);
  assert.equal(pickerRows('xyz', LANGS)[0].name, 'Use code "xyz"');
});

test('the drop-down lists the common languages, the library, the picked ones and the value, once each', () => {
  assert.deepEqual(languageChoices(['ml', 'sw', ''], ['gu', 'sw'], 'fr'),
    ['ml', 'ta', 'te', 'kn', 'hi', 'bn', 'en', 'sw', 'gu', 'fr']);
  const storage = useStorage(fakeStorage());
  saveLanguage('gu');
  saveLanguage('gu');
  saveLanguage('xyz');
  assert.equal(storage.map.get('customLangs'), '["gu","xyz"]');
});

test('the Fonts page lists each language once, by its primary code', () => {
  assert.deepEqual(fontLanguages({
    songLangs: ['ml', 'en'],
    versions: [{ lang: 'en-US' }, { lang: 'ML' }, { lang: '' }, {}],
    added: ['ta', 'ml'],
    langFonts: { hi: { weight: 700 } },
  }), ['ml', 'en', 'ta', 'hi']);
  assert.deepEqual(fontLanguages(), []);
});

test('a change on a language card keeps only what differs from the theme', () => {
  const start = { ml: { font: 'Noto Serif Malayalam', scale: 120 }, ta: { weight: 700 } };
  const cases = [
    [{ weight: 500 }, { ml: { font: 'Noto Serif Malayalam', scale: 120, weight: 500 }, ta: { weight: 700 } }],
    [{ scale: 100 }, { ml: { font: 'Noto Serif Malayalam' }, ta: { weight: 700 } }],
    [{ font: '', scale: 100 }, { ta: { weight: 700 } }],
    [{ font: null, scale: 100, weight: '', line_height: '' }, { ta: { weight: 700 } }],
  ];
  for (const [patch, expected] of cases) assert.deepEqual(mergeLanguageStyle(start, 'ml', patch), expected, JSON.stringify(patch));
  assert.deepEqual(start.ml, { font: 'Noto Serif Malayalam', scale: 120 }, 'the saved styles are not changed in place');
  assert.deepEqual(mergeLanguageStyle(undefined, 'kn', { line_height: 1.75 }), { kn: { line_height: 1.75 } });
});
