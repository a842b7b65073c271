// The Bible views' page-free rules: the labels they show, which versions stay
// chosen, what goes live for a verse, where stepping leads, the Bibles dialog's
// rows and the search box's reference-or-words choice.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  canRemove, downloadLabel, keptVersions, libraryRows, neighbourChapter, pickVersion, progressText,
  referenceOrWords, rowState, searchHeadline, stepWithin, verseColumns,
} from '../../web/js/bible-rules.js';

const kjv = { id: 'kjv', abbr: 'KJV', name: 'King James', lang: 'en', removable: false, revision: 1 };
const web = { id: 'web', abbr: 'WEB', name: 'World English', lang: 'en', removable: false, revision: 1 };
const mal = { id: 'mal', abbr: 'MAL', name: 'Malayalam', lang: 'ml', removable: true, revision: 2 };

test('search head lines: the count, "First 100" for a full page, singular for one hit, none found', () => {
  for (const [count, query, expected] of [
    [100, 'love', 'First 100 verses with “love”'],
    [1, 'jot', '1 verse with “jot”'],
    [7, 'living water', '7 verses with “living water”'],
    [0, 'zzz qqq', 'No verse has all of “zzz qqq”.'],
  ]) assert.equal(searchHeadline(count, query), expected);
});

test('download progress: a percentage of a known size never above 100, megabytes otherwise', () => {
  for (const [done, total, expected] of [
    [0, 2000, 'Downloading 0%'],
    [1005, 2000, 'Downloading 50%'],
    [2500, 2000, 'Downloading 100%'],
    [0, 0, 'Downloading 0.0 MB'],
    [1572864, 0, 'Downloading 1.5 MB'],
  ]) assert.equal(progressText(done, total), expected);
});

test('the default version and the versions that stay chosen after the list changed', () => {
  assert.equal(pickVersion([kjv, mal, web]), 'mal');
  assert.equal(pickVersion([web, kjv]), 'web');
  assert.equal(pickVersion([]), null);
  for (const [chosen, installed, expected] of [
    [['web', 'kjv'], [kjv, web], ['web', 'kjv']], // order kept
    [['mal', 'web', 'kjv'], [kjv, web], ['web', 'kjv']], // the removed one drops out
    [['mal'], [kjv, web], ['kjv']], // none left: the default
    [['mal'], [], []],
    [null, [web, mal], ['mal']],
  ]) assert.deepEqual(keptVersions(chosen, installed), expected, JSON.stringify(chosen));
});

test('a live verse has one column per version, leaving out the versions without it unless none has it', () => {
  const names = (entries) => new Map(entries);
  const versions = [
    { lang: 'en', names: names([['JHN', 'John']]) },
    { lang: 'ml', names: names([['JHN', 'യോഹന്നാൻ']]) },
    { lang: 'en', names: names([]) }, // no name: the code
  ];
  assert.deepEqual(verseColumns({ num: 16, texts: ['For God', 'ദൈവം', 'So God'] }, versions, 'JHN', 3), [
    { text: 'For God', lang: 'en', ref: 'John 3:16' },
    { text: 'ദൈവം', lang: 'ml', ref: 'യോഹന്നാൻ 3:16' },
    { text: 'So God', lang: 'en', ref: 'JHN 3:16' },
  ]);
  assert.deepEqual(verseColumns({ num: 37, texts: ['', 'text', ''] }, versions, 'JHN', 3).map((c) => c.ref),
    ['യോഹന്നാൻ 3:37']);
  assert.equal(verseColumns({ num: 2, texts: ['', '', ''] }, versions, 'JHN', 3).length, 3);
});

test('stepping: from the live verse of the chapter, else from the selection; past an end to the neighbour chapter', () => {
  for (const [state, expected] of [
    [{ live: 4, selected: 0, count: 10, delta: 1 }, { index: 5 }],
    [{ live: 4, selected: 9, count: 10, delta: -1 }, { index: 3 }],
    [{ live: null, selected: 6, count: 10, delta: 1 }, { index: 6 }], // the selected verse goes live first
    [{ live: null, selected: -1, count: 10, delta: -1 }, { index: 0 }],
    [{ live: 9, selected: 9, count: 10, delta: 1 }, { chapter: 1 }],
    [{ live: 0, selected: 0, count: 10, delta: -1 }, { chapter: -1 }],
  ]) assert.deepEqual(stepWithin(state), expected, JSON.stringify(state));

  const books = [{ usfm: 'GEN', chapters: 50 }, { usfm: 'EXO', chapters: 40 }, { usfm: 'REV', chapters: 22 }];
  for (const [book, chapter, delta, expected] of [
    ['GEN', 1, 1, { book: 'GEN', chapter: 2 }],
    ['GEN', 50, 1, { book: 'EXO', chapter: 1 }],
    ['EXO', 1, -1, { book: 'GEN', chapter: 50 }],
    ['GEN', 1, -1, null],
    ['REV', 22, 1, null],
    ['TOB', 1, 1, null], // a book the primary version lacks
  ]) assert.deepEqual(neighbourChapter(books, book, chapter, delta), expected, `${book} ${chapter} ${delta}`);
});

test('Bibles dialog rows: installed first, updates by revision, the rest of the catalogue after', () => {
  const remote = [
    { id: 'mal', abbr: 'MAL', name: 'Malayalam', lang: 'ml', revision: 3 },
    { id: 'kjv', abbr: 'KJV', name: 'King James', lang: 'en', revision: 1 },
    { id: 'tam', abbr: 'TAM', name: '<b>Tamil</b>', lang: 'ta', revision: 1 },
  ];
  const rows = libraryRows([kjv, web, mal], remote);
  assert.deepEqual(rows.map((r) => [r.id, !!r.installed, r.update]),
    [['kjv', true, false], ['web', true, false], ['mal', true, true], ['tam', false, false]]);
  assert.deepEqual(libraryRows([mal], null).map((r) => r.update), [false]); // catalogue not arrived

  const [rowKjv, , rowMal, rowTam] = rows;
  const rowDownloaded = libraryRows([{ ...mal, revision: 3 }], remote)[0];
  for (const [row, downloading, progress, state, label, removable] of [
    [rowKjv, null, '', 'Built in', null, false],
    [rowMal, null, '', 'Update available', 'Update', true],
    [rowDownloaded, null, '', 'Downloaded', null, true],
    [rowTam, null, '', 'Not downloaded', 'Download', false],
    [rowTam, 'tam', '', 'Starting', 'Download', false],
    [rowTam, 'tam', 'Downloading 40%', 'Downloading 40%', 'Download', false],
  ]) {
    assert.equal(rowState(row, downloading, progress), state, row.id);
    assert.equal(downloadLabel(row), label, row.id);
    assert.equal(canRemove(row), removable, row.id);
  }
  assert.equal(downloadLabel(null), null);
});

test('the search box: a reference first, then words; a failed reference lookup falls through to words', async () => {
  const calls = [];
  const look = (answer) => async (text) => {
    calls.push(['goTo', text]);
    if (answer instanceof Error) throw answer;
    return answer;
  };
  const words = (answer) => async (text) => {
    calls.push(['run', text]);
    return answer;
  };
  for (const [goTo, run, found, expected] of [
    [look(true), words(true), true, ['goTo']],
    [look(false), words(true), true, ['goTo', 'run']],
    [look(new Error('unknown translation: mal')), words(true), true, ['goTo', 'run']],
    [look(false), words(false), false, ['goTo', 'run']],
    [look(false), undefined, false, ['goTo']], // no word search module
  ]) {
    calls.length = 0;
    assert.equal(await referenceOrWords('jn 3', { goTo, run }), found);
    assert.deepEqual(calls.map(([name]) => name), expected);
  }
});
