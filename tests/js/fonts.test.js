// The page's font list: one command per page, what a font choice offers and notes.
import { test } from 'node:test';
import assert from 'node:assert/strict';

let answer = () => Promise.resolve([]);
let calls = 0;
globalThis.vesperlumen = {
  label: 'main',
  invoke(name) {
    if (name === 'list_system_fonts') calls += 1;
    return answer();
  },
};
const { fontChoices, loadSystemFonts, sampleText, SCRIPT_OF, DEFAULT_FONT_LABEL } = await import('../../web/js/fonts.js');

const FONTS = [
  { name: 'Gentium', scripts: ['latin'] },
  { name: 'Manjari', scripts: ['latin', 'ml'] },
  { name: 'Lohit Tamil', scripts: ['ta'] },
];
const labels = (c) => c.options.map((o) => o.label);

test('a failed font command gives an empty list, asked for once', async () => {
  answer = () => Promise.reject(new Error('command failed'));
  const [a, b] = await Promise.all([loadSystemFonts(), loadSystemFonts()]);
  assert.deepEqual(a, []);
  assert.equal(a, b);
  assert.equal(calls, 1);
});

test('font choices by script, value and loading state', () => {
  const cases = [
    { args: { value: 'sans', fonts: FONTS }, labels: [DEFAULT_FONT_LABEL, 'Gentium', 'Manjari', 'Lohit Tamil'], note: null },
    { args: { value: '', fonts: FONTS, script: 'ml', inherit: true }, labels: ['Same as theme', DEFAULT_FONT_LABEL, 'Manjari'], note: null },
    { args: { value: 'Gentium', fonts: FONTS, script: 'ml' }, labels: [DEFAULT_FONT_LABEL, 'Manjari', 'Gentium (may lack this language)'], note: null },
    {
      args: { value: 'Far Away', fonts: FONTS, script: 'ta' },
      labels: [DEFAULT_FONT_LABEL, 'Lohit Tamil', 'Far Away (not installed)'],
      note: '"Far Away" is not installed on this computer, so the bundled font is used instead.',
    },
    { args: { value: 'Far Away', fonts: null }, labels: [DEFAULT_FONT_LABEL, 'Far Away'], note: null },
    { args: { value: 'serif', fonts: FONTS, script: 'ta' }, labels: [DEFAULT_FONT_LABEL, 'Lohit Tamil', 'serif (not installed)'], note: null },
    { args: { value: 'Gentium', fonts: FONTS, script: 'xx-unknown' }, labels: [DEFAULT_FONT_LABEL, 'Gentium (may lack this language)'], note: null },
  ];
  for (const c of cases) {
    const choices = fontChoices(c.args);
    assert.deepEqual(labels(choices), c.labels, JSON.stringify(c.args));
    assert.equal(choices.note, c.note, JSON.stringify(c.args));
  }
});

test('languages map to scripts; a language without one is not filtered', () => {
  assert.equal(SCRIPT_OF.mr, 'hi');
  assert.equal(SCRIPT_OF.as, 'bn');
  assert.equal(SCRIPT_OF.sw, 'latin');
  const script = SCRIPT_OF.xh ?? null;
  assert.equal(fontChoices({ value: 'sans', fonts: FONTS, script }).options.length, 4);
});

test('sample texts: the sentence, else the name the language gives itself, else the code', () => {
  assert.equal(sampleText('ta'), 'தேவன் அன்பாகவே இருக்கிறார்');
  assert.equal(sampleText('en'), 'God is love');
  assert.equal(sampleText('fr'), 'français');
  assert.equal(sampleText('!!'), '!!');
});
