import { test } from 'node:test';
import assert from 'node:assert/strict';
import { autoTransliterate, buildColumn, canTransliterate, isLatinOnly } from '../../web/js/columns.js';

const col = (text, lang, translit = null) => ({ text, lang, ref: 'R', translit });

test('mode off, or nothing to read in Latin: exactly the text lines', () => {
  for (const [column, mode] of [
    [col('എന്റെ\nആണ്', 'ml'), 'off'],
    [col('Amazing grace\nhow sweet', 'en'), 'both'],
    [col('Amazing grace', 'en'), 'only'],
    [col('', 'en'), 'both'],
  ]) {
    const lines = column.text.split('\n').map((text) => ({ text, lang: column.lang }));
    assert.deepEqual(buildColumn(column, mode), { ref: 'R', lines }, `${mode} ${column.text}`);
  }
});

test('both: lyric lines first, then one transliteration line each, empty where not needed', () => {
  assert.deepEqual(buildColumn(col('എന്റെ\nMy Lord', 'ml'), 'both').lines, [
    { text: 'എന്റെ', lang: 'ml' },
    { text: 'My Lord', lang: 'ml' },
    { text: 'ente', lang: 'en', tl: true, first: true },
    { text: '', lang: 'en', tl: true, first: false },
  ]);
});

test('only: the Latin reading stands in for each line, Latin lines as they are', () => {
  assert.deepEqual(buildColumn(col('എന്റെ\nMy Lord', 'ml'), 'only').lines, [
    { text: 'ente', lang: 'en' },
    { text: 'My Lord', lang: 'en' },
  ]);
});

test('hand-written transliteration wins and works for any language', () => {
  assert.deepEqual(buildColumn(col('नमस्ते', 'hi', 'namaste'), 'both').lines, [
    { text: 'नमस्ते', lang: 'hi' },
    { text: 'namaste', lang: 'en', tl: true, first: true },
  ]);
  assert.deepEqual(buildColumn(col('എന്റെ', 'ml', 'ente (hand)'), 'only').lines,
    [{ text: 'ente (hand)', lang: 'en' }]);
  // An empty transliteration counts as none: the engine reads the line.
  assert.deepEqual(buildColumn(col('എന്റെ', 'ml', ''), 'only').lines, [{ text: 'ente', lang: 'en' }]);
});

test('hand-written transliteration with a different number of lines', () => {
  const short = col('എന്റെ\nആണ്\nകർത്താവ്', 'ml', 'ente');
  assert.deepEqual(buildColumn(short, 'only').lines, [{ text: 'ente', lang: 'en' }]);
  const long = col('എന്റെ', 'ml', 'ente\nextra');
  assert.deepEqual(buildColumn(long, 'both').lines.filter((l) => l.tl).map((l) => l.text), ['ente', 'extra']);
  assert.deepEqual(buildColumn(long, 'only').lines.map((l) => l.text), ['ente', 'extra']);
});

test('a Latin line equal to its lyric line is not needed', () => {
  assert.deepEqual(buildColumn(col('ஆமென்', 'ta', 'ஆமென்'), 'both').lines.map((l) => l.text), ['ஆமென்', '']);
});

test('Latin-only lines', () => {
  const yes = ['', '  ', 'Hello, world!', 'Ça va — “oui”', 'Ḥallelujah', '1 Cor 13:4', '\u3000'];
  const no = ['എന്റെ', 'Hi எ', 'Ω', '\u0D4D'];
  for (const t of yes) assert.equal(isLatinOnly(t), true, t);
  for (const t of no) assert.equal(isLatinOnly(t), false, t);
});

test('canTransliterate and autoTransliterate follow the engine registry', () => {
  assert.deepEqual(['ml', 'ta', 'en', 'ml-IN'].map(canTransliterate), [true, true, false, false]);
  assert.equal(autoTransliterate('ആണ് എന്റെ', 'ml'), 'aanu ente');
  assert.equal(autoTransliterate('ആണ്', 'en'), 'ആണ്');
});
