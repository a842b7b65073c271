import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fromSongSlide, slidesHaveChords, tagKind } from '../../web/js/slide-view.js';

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
