import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  BAD_HOTKEY, HASH_LINE, TILDE_LINE, autoTranslitOf, boxRows, cardProblem, cardsFromSlides, cardsToStanzas, droppedLineCount, keyHint, kindOfLabel, newCard,
  pastedCards, pasteIsSong, storedLabel, translitSource, verseNumbers,
} from '../../web/js/song-editor/cards.js';

// Slides as the lyric parser answers them; only these members matter here.
const slide = (label, raw, { translit = null, customKey = null, text = raw } = {}) => ({
  label, key: null, custom_key: customKey, raw, text, lines: [], translit,
});

test('the kind a label stands for', () => {
  const cases = [
    [null, 'none', ''], ['', 'none', ''],
    ['Verse', 'verse', ''], ['VERSE', 'verse', ''], ['Verse 7', 'verse', ''], ['verse 12', 'verse', ''],
    ['Verse two', 'custom', 'Verse two'], ['Verse  1', 'custom', 'Verse  1'], ['Verse 1b', 'custom', 'Verse 1b'],
    ['Pre-Chorus', 'prechorus', ''], ['prechorus', 'prechorus', ''], ['Pre Chorus', 'custom', 'Pre Chorus'],
    ['Chorus', 'chorus', ''], ['Chorus 2', 'custom', 'Chorus 2'], ['Bridge', 'bridge', ''], ['TAG', 'tag', ''],
    ['Intro', 'intro', ''], ['Outro', 'outro', ''], ['Ending', 'ending', ''],
    ['Refrain', 'custom', 'Refrain'], ['custom', 'custom', 'custom'], ['none', 'custom', 'none'],
  ];
  for (const [label, kind, custom] of cases) assert.deepEqual(kindOfLabel(label), { kind, custom }, String(label));
});

test('a stored song becomes cards and the cards become stanzas', () => {
  const slides = [
    slide('Verse 7', 'a [G]line'),
    slide('Chorus 2', 'b'),
    slide('Refrain', 'c', { customKey: 'r', translit: 'see' }),
    slide(null, 'd'),
  ];
  const cards = cardsFromSlides(slides);
  assert.deepEqual(cards.map((c) => [c.kind, c.custom, c.hotkey, c.lyrics, c.translit, c.open]), [
    ['verse', '', '', 'a [G]line', '', false],
    ['custom', 'Chorus 2', '', 'b', '', false],
    ['custom', 'Refrain', 'r', 'c', 'see', true],
    ['none', '', '', 'd', '', false],
  ]);
  assert.deepEqual(cardsToStanzas(cards), [
    { label: 'Verse', key: null, lyrics: 'a [G]line', translit: null },
    { label: 'Chorus 2', key: null, lyrics: 'b', translit: null },
    { label: 'Refrain', key: 'r', lyrics: 'c', translit: 'see' },
    { label: null, key: null, lyrics: 'd', translit: null },
  ]);
  assert.deepEqual(cardsFromSlides([]), [newCard()]);
  // Pasted slides without a label are verses.
  assert.deepEqual(pastedCards([slide(null, 'x')]).map((c) => c.kind), ['verse']);
});

test('labels, hotkeys and lyrics of a card as they are saved', () => {
  const card = (over) => ({ ...newCard(), ...over });
  const cases = [
    [card({ kind: 'custom', custom: '  Interlude ' }), 'Interlude'],
    [card({ kind: 'custom', custom: '   ' }), null],
    [card({ kind: 'none', hotkey: 'x' }), null],
    [card({ kind: 'prechorus' }), 'Pre-Chorus'],
    [card({ kind: 'ending' }), 'Ending'],
  ];
  for (const [c, label] of cases) assert.equal(storedLabel(c), label, JSON.stringify(c));
  const [stanza] = cardsToStanzas([card({ kind: 'chorus', hotkey: ' x ', lyrics: ' as typed \n', translit: '' })]);
  assert.deepEqual(stanza, { label: 'Chorus', key: 'x', lyrics: ' as typed \n', translit: null });
});

test('words the lyric text would turn into a name, a transliteration or a lost hotkey are refused', () => {
  const card = (over) => ({ ...newCard(), ...over });
  const lyrics = { field: 'lyrics', text: TILDE_LINE };
  const hash = { field: 'lyrics', text: HASH_LINE };
  const hotkey = { field: 'hotkey', text: BAD_HOTKEY };
  const cases = [
    [card({ kind: 'none', lyrics: '#1 in my heart\nsecond line' }), hash],
    [card({ kind: 'custom', custom: '  ', lyrics: '\n  # Intro words' }), hash],
    [card({ kind: 'none', lyrics: '\u3000#Hymn @7' }), hash],
    [card({ kind: 'verse', lyrics: '#1 in my heart' }), null],
    [card({ kind: 'none', lyrics: 'first\n#2 in my heart' }), null],
    [card({ kind: 'none', lyrics: '#\n#@x\n# @ x' }), null],
    [card({ kind: 'chorus', lyrics: 'sing\n  ~ and shout' }), lyrics],
    [card({ kind: 'none', lyrics: '~' }), lyrics],
    [card({ kind: 'chorus', lyrics: 'a ~ b', translit: '~ reading' }), null],
    [card({ kind: 'chorus', hotkey: '@', lyrics: 'a' }), hotkey],
    [card({ kind: 'chorus', hotkey: '!', lyrics: 'a' }), hotkey],
    [card({ kind: 'custom', custom: 'Hymn @ 7pm', hotkey: 'x', lyrics: 'a' }), null],
    [card({ kind: 'chorus', hotkey: 'ക', lyrics: 'a' }), null],
    [card({ kind: 'chorus', hotkey: '7', lyrics: 'a' }), null],
    [card({ kind: 'none', hotkey: '@', lyrics: 'a' }), null],
  ];
  for (const [c, want] of cases) assert.deepEqual(cardProblem(c), want, JSON.stringify(c));
});

test('verse numbers and the hints of empty hotkey boxes', () => {
  const kinds = ['verse', 'chorus', 'verse', 'verse', 'custom', 'none'];
  const numbers = verseNumbers(kinds.map((kind) => newCard(kind)));
  assert.deepEqual(numbers, [1, null, 2, 3, null, null]);
  assert.deepEqual(kinds.map((kind, i) => keyHint(kind, numbers[i])), ['1', 'c', '2', '3', '', '']);
  assert.equal(keyHint('verse', 9), '9');
  assert.equal(keyHint('verse', 10), '');
  assert.equal(keyHint('prechorus', null), 'p');
});

test('what a switch from the text to the cards would leave out', () => {
  const cases = [
    ['labelled stanzas', '#Verse 1\na\n\n#Chorus @c\nb', [slide('Verse 1', 'a'), slide('Chorus', 'b')], 0],
    ['a label waiting for the next stanza', '#Chorus\n\nla la', [slide('Chorus', 'la la')], 0],
    ['a label at the end', 'a\n\n#Bridge', [slide(null, 'a')], 1],
    ['two labels in a row', '#A\n\n#B\n\nx', [slide('B', 'x')], 1],
    ['a transliteration block', 'a\n~ aa\n\n~ bb\n  ~cc', [slide(null, 'a', { translit: 'aa' })], 2],
    ['a label over transliteration only', '#Chorus\n~ only', [], 2],
    ['empty markers and blank lines', 'a\n~\n \t\n\n\u0085\n~   ', [slide(null, 'a')], 0],
    ['line ends with carriage returns', 'a\r\n\r\nb\r\n', [slide(null, 'a'), slide(null, 'b')], 0],
    ['a line of chords only', '[C] [G]\nla', [slide(null, '[C] [G]\nla')], 0],
    ['a lone # is a lyric line', '#\nx', [slide(null, '#\nx')], 0],
  ];
  for (const [what, text, slides, lost] of cases) assert.equal(droppedLineCount(text, slides), lost, what);
});

test('pasted text, automatic transliteration and growing boxes', () => {
  assert.equal(pasteIsSong('A\n\nB'), true);
  assert.equal(pasteIsSong('A\r\n \t\r\nB'), true);
  assert.equal(pasteIsSong('A\nB'), false);
  assert.equal(pasteIsSong('A\n\u00a0\nB'), false);
  assert.equal(translitSource('a\n\nb\n \nc'), 'a\nb\nc');
  const slides = [slide(null, 'x', { text: 'one\ntwo' }), slide(null, 'y', { text: '' }), slide(null, 'z', { text: 'three' })];
  assert.equal(autoTranslitOf(slides, (line) => line.toUpperCase()), 'ONE\nTWO\nTHREE');
  assert.equal(autoTranslitOf([], (line) => line), '');
  assert.deepEqual(['', 'a\nb', 'a\nb\nc', 'x\n'.repeat(20)].map(boxRows), [3, 3, 4, 14]);
});
