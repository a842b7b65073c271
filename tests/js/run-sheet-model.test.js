import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  exportOptions, fileName, kindLabel, lacksTxt, langOrNull, sheetModel, songIdsOf, subtitleDetail,
} from '../../web/js/run-sheet-model.js';

test('the suggested file name', () => {
  const cases = [
    ['Sunday: 10:30', 'Sunday- 10-30.txt'],
    ['a\\b/c*d?e"f<g>h|i', 'a-b-c-d-e-f-g-h-i.txt'],
    ['  Easter  ', 'Easter.txt'],
    ['', 'Run sheet.txt'],
    ['   ', 'Run sheet.txt'],
    [null, 'Run sheet.txt'],
    ['ഞായർ', 'ഞായർ.txt'],
  ];
  for (const [name, expected] of cases) assert.equal(fileName(name), expected, String(name));
});

test('.txt is added only where the name lacks it in any case', () => {
  const cases = [['/a/Sunday', true], ['/a/Sunday.txt', false], ['/a/Sunday.TXT', false],
    ['/a/notes.txt.bak', true], ['/a/Sunday.text', true]];
  for (const [path, lacks] of cases) assert.equal(lacksTxt(path), lacks, path);
});

test('content levels, kind words, details and language codes', () => {
  assert.deepEqual(exportOptions('outline'), { includeLyrics: false, includeChords: false });
  assert.deepEqual(exportOptions('lyrics'), { includeLyrics: true, includeChords: false });
  assert.deepEqual(exportOptions('chords'), { includeLyrics: true, includeChords: true });
  assert.deepEqual(['song', 'slide', 'audio', 'other', 'toString'].map(kindLabel), ['Song', 'Text', 'Audio', 'Item', 'Item']);
  assert.equal(subtitleDetail('Bible \u00b7 kjv + web'), 'kjv + web');
  assert.equal(subtitleDetail('Timer \u00b7 Countdown 5:00'), 'Countdown 5:00');
  assert.equal(subtitleDetail('Song'), null);
  assert.deepEqual(['ml', 'en-in', 'e', 'EN', 'x" onload', null, 3].map(langOrNull), ['ml', 'en-in', null, null, null, null, null]);
});

const seg = (chord, text) => ({ chord, text });
const song = {
  id: 7, title: 'Amazing', lang: 'en', key: 'A', author: 'J. Zizadu',
  slides: [
    { label: 'Verse 1', lines: [
      { text: 'Amazing grace', segments: [seg('G', 'Amazing '), seg('D', 'grace')] },
      { text: '   ', segments: [seg(null, '   ')] },
      { text: '', segments: [seg('Em', '')] },
    ] },
    { label: null, lines: [{ text: 'how sweet', segments: [seg(null, 'how sweet')] }] },
  ],
};
const items = [
  { id: 1, kind: 'song', song_id: 7, title: 'Amazing', lang: 'en', missing: false, subtitle: 'Song \u00b7 en' },
  { id: 2, kind: 'song', song_id: 9, title: '(song was deleted)', lang: null, missing: true, subtitle: 'Song' },
  { id: 3, kind: 'slide', title: 'Welcome', body: 'A\n\nB', lang: null, subtitle: 'Text slide' },
  { id: 4, kind: 'bible', title: 'John 3:16', lang: null, subtitle: 'Bible \u00b7 kjv' },
  { id: 5, kind: 'timer', title: 'Countdown 5:00', lang: null, subtitle: 'Timer \u00b7 Countdown 5:00' },
  { id: 6, kind: 'image', title: 'logo.png', lang: null, subtitle: 'Image' },
  { id: 8, kind: 'song', song_id: 7, title: 'Amazing', lang: 'en', missing: false, subtitle: 'Song \u00b7 en' },
];
const songs = new Map([[7, song]]);
const event = { id: 1, name: 'Sunday', date: '2024-05-12' };

test('every song still there is loaded once', () => {
  assert.deepEqual(songIdsOf(items), [7]);
});

test('the outline prints heads and details but no lyrics or slide text', () => {
  const sheet = sheetModel({ event, items, songs, content: 'outline' });
  assert.equal(sheet.title, 'Sunday');
  assert.equal(sheet.date, '2024-05-12');
  assert.deepEqual(sheet.entries.map((e) => [e.kind, e.title, e.details, e.blocks.length]), [
    ['Song', 'Amazing', 'key A, J. Zizadu', 0],
    ['Song', '(song was deleted)', null, 0],
    ['Text', 'Welcome', null, 0],
    ['Bible', 'John 3:16', 'kjv', 0],
    ['Timer', 'Countdown 5:00', 'Countdown 5:00', 0],
    ['Image', 'logo.png', null, 0],
    ['Song', 'Amazing', 'key A, J. Zizadu', 0],
  ]);
  assert.equal(sheetModel({ event: { name: 'X', date: null }, items: [], songs, content: 'lyrics' }).date, null);
});

test('lyrics print non-blank lines and lines with chords; with chords those come as columns', () => {
  const lyrics = sheetModel({ event, items, songs, content: 'lyrics' }).entries;
  assert.deepEqual(lyrics[0].blocks, [
    { label: 'Verse 1', lang: 'en', lines: [{ text: 'Amazing grace' }, { text: '' }] },
    { label: '', lang: 'en', lines: [{ text: 'how sweet' }] },
  ]);
  assert.deepEqual(lyrics[1].blocks, [], 'a deleted song has only its head');
  assert.deepEqual(lyrics[2].blocks, [{ label: null, lang: 'en', lines: [{ text: 'A' }, { text: '' }, { text: 'B' }] }]);

  const chords = sheetModel({ event, items, songs, content: 'chords' }).entries;
  assert.deepEqual(chords[0].blocks[0].lines, [
    { segs: [{ chord: 'G', text: 'Amazing ' }, { chord: 'D', text: 'grace' }] },
    { segs: [{ chord: 'Em', text: '' }] },
  ]);
  assert.deepEqual(chords[0].blocks[1].lines, [{ text: 'how sweet' }], 'a line without chords stays plain');
});

test('a song without key or author has no details; a text slide keeps its own language', () => {
  const plain = new Map([[7, { ...song, key: null, author: '' }]]);
  const sheet = sheetModel({
    event, songs: plain, content: 'lyrics',
    items: [items[0], { ...items[2], lang: 'ml', body: null }, { ...items[2], lang: 'bad lang' }],
  });
  assert.equal(sheet.entries[0].details, null);
  assert.deepEqual(sheet.entries[1].blocks, [{ label: null, lang: 'ml', lines: [{ text: '' }] }]);
  assert.equal(sheet.entries[2].blocks[0].lang, 'en');
  assert.equal(sheet.entries[2].lang, null, 'a code the stores would not keep never reaches the page');
});
