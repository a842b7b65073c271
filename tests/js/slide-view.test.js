import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  chordPairs, fromSongSlide, resplitIndex, slidesHaveChords, tagKind,
} from '../../web/js/slide-view.js';

test('stanza tag kinds', () => {
  const cases = [
    ['Verse 2', 'verse'], ['Verse 1 (2)', 'verse'], ['Chorus 2', 'chorus'], ['CHORUS', 'chorus'],
    ['Pre-Chorus', 'prechorus'], ['Prechorus', 'prechorus'], ['Pre Chorus', 'custom'],
    ['Bridge', 'bridge'], ['Bridge (2)', 'custom'], ['Tag', 'tag'],
    ['Intro', 'ends'], ['Outro', 'ends'], ['Ending', 'ends'], ['Refrain', 'custom'], ['', 'custom'],
  ];
  for (const [label, kind] of cases) assert.equal(tagKind(label), kind, label);
});

const slide = (label, key, chord) => ({
  label, key, custom_key: null, raw: 'x', text: 'la la', translit: null,
  lines: [{ text: 'la la', segments: [{ chord, text: 'la la' }] }],
});

test('a song slide as a list slide', () => {
  assert.deepEqual(fromSongSlide(slide('Chorus', 'c', 'G'), 'ml'), {
    tag: { text: 'Chorus', kind: 'chorus' },
    key: 'c',
    lang: 'ml',
    song: slide('Chorus', 'c', 'G'),
    columns: [{ text: 'la la', lang: 'ml', ref: '', translit: null }],
  });
  const plain = fromSongSlide({ ...slide(null, null, null), translit: 'x' }, 'en');
  assert.equal(plain.tag, null);
  assert.equal(plain.key, null);
  assert.equal(plain.columns[0].translit, 'x');
});

test('whether slides have chords, for back-end slides and list slides', () => {
  assert.equal(slidesHaveChords([slide(null, null, null), slide(null, null, '')]), false);
  assert.equal(slidesHaveChords([slide(null, null, null), slide(null, null, 'Am')]), true);
  assert.equal(slidesHaveChords([fromSongSlide(slide(null, null, 'C'), 'en')]), true);
  assert.equal(slidesHaveChords([{ columns: [] }]), false);
  assert.equal(slidesHaveChords([]), false);
});

test('chords beside the Latin reading: each Latin line stays beside its own lyric line', () => {
  const line = (text) => ({ text, segments: [{ chord: 'D', text }] });
  const cases = [
    // A chord-only intro line gets no Latin line; the words' lines get theirs in order.
    [[line(' '), line('pulari'), line(''), line('velicham')], 2, [[0, null], [1, 0], [2, null], [3, 1]]],
    [[line('a'), line('b')], 2, [[0, 0], [1, 1]]],
    // More Latin lines than lyric lines: the rest follow alone; fewer: the last lines have none.
    [[line('a')], 3, [[0, 0], [null, 1], [null, 2]]],
    [[line('a'), line('b')], 1, [[0, 0], [1, null]]],
    [[line('\u00a0\u2003')], 1, [[0, null], [null, 0]]],
  ];
  for (const [lines, latin, rows] of cases) assert.deepEqual(chordPairs(lines, latin), rows);
});

test('a live slide cut anew lands on the new slide that holds its first line', () => {
  const slides = (...counts) => counts.map((n) => ({ lines: Array.from({ length: n }, () => ({ text: 'x' })) }));
  const cases = [
    // All lines (4 + 5) -> 2 lines per slide: 2, 2 | 2, 2, 1.
    [slides(4, 5), 1, slides(2, 2, 2, 2, 1), 2],
    [slides(4, 5), 0, slides(2, 2, 2, 2, 1), 0],
    // 2 per slide -> all lines: the second slide's first line lies in the first stanza.
    [slides(2, 2, 2, 2, 1), 1, slides(4, 5), 0],
    [slides(2, 2, 2, 2, 1), 3, slides(4, 5), 1],
    // 3 + 2 -> 2 + 2 + 1: line 3 is in the middle of the second part.
    [slides(3, 2), 1, slides(2, 2, 1), 1],
    [slides(3), 5, slides(1, 1, 1), 2],
    [slides(3), 0, [], -1],
  ];
  for (const [before, index, after, expected] of cases) {
    assert.equal(resplitIndex(before, index, after), expected, `${index} of ${before.length} -> ${after.length}`);
  }
});
