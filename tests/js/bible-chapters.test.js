import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createChapterSource } from '../../web/js/bible-chapters.js';

// A back end that answers each chapter with its name and counts what it was asked.
function backEnd({ failing = new Set() } = {}) {
  const asked = [];
  const fetchChapter = async (versions, book, chapter) => {
    const name = `${versions.join('+')} ${book} ${chapter}`;
    asked.push(name);
    if (failing.has(name)) throw new Error(`no ${name}`);
    return [{ num: 1, name }];
  };
  return { asked, fetchChapter };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

test('the chapters kept beside the one opened are answered without asking again; the others are asked for', async () => {
  const back = backEnd();
  const source = createChapterSource(back.fetchChapter);
  const v = ['kjv', 'web'];
  const shown118 = await source.get(v, 'PSA', 118);
  source.keepNear(v, { book: 'PSA', chapter: 118 }, shown118, [{ book: 'PSA', chapter: 117 }, { book: 'PSA', chapter: 119 }]);
  await settle();
  assert.deepEqual(back.asked, ['kjv+web PSA 118', 'kjv+web PSA 117', 'kjv+web PSA 119']);

  const shown119 = await source.get(v, 'PSA', 119);
  assert.equal(shown119[0].name, 'kjv+web PSA 119');
  assert.equal(back.asked.length, 3);
  // From 119: 118 (the chapter shown before) is still at hand, 120 is new, 117 goes.
  source.keepNear(v, { book: 'PSA', chapter: 119 }, shown119, [{ book: 'PSA', chapter: 118 }, { book: 'PSA', chapter: 120 }]);
  await settle();
  assert.deepEqual(back.asked.slice(3), ['kjv+web PSA 120']);
  assert.equal(await source.get(v, 'PSA', 118), shown118);
  assert.equal(source.size, 3);

  await source.get(v, 'PSA', 117);
  await source.get(['kjv'], 'PSA', 120); // other versions: another chapter
  assert.deepEqual(back.asked.slice(4), ['kjv+web PSA 117', 'kjv PSA 120']);
});

test('a chapter that failed when asked for ahead is asked for again when it is opened, and a clear drops them all', async () => {
  const back = backEnd({ failing: new Set(['kjv JHN 4']) });
  const source = createChapterSource(back.fetchChapter);
  source.keepNear(['kjv'], { book: 'JHN', chapter: 3 }, [], [{ book: 'JHN', chapter: 4 }, { book: 'JHN', chapter: 2 }]);
  await settle();
  await assert.rejects(source.get(['kjv'], 'JHN', 4), /no kjv JHN 4/);
  assert.deepEqual(back.asked, ['kjv JHN 4', 'kjv JHN 2', 'kjv JHN 4']);

  source.clear();
  assert.equal(source.size, 0);
  await source.get(['kjv'], 'JHN', 2);
  assert.equal(back.asked.at(-1), 'kjv JHN 2');
  assert.equal(back.asked.length, 4);

  // What was read before a clear (the installed Bibles changed) is not kept after it.
  const keep = source.keeper();
  source.clear();
  keep(['kjv'], { book: 'JHN', chapter: 3 }, [{ num: 1, name: 'old JHN 3' }], [{ book: 'JHN', chapter: 4 }]);
  await settle();
  assert.equal(source.size, 0);
  assert.equal(back.asked.length, 4);
  assert.equal((await source.get(['kjv'], 'JHN', 3))[0].name, 'kjv JHN 3');
});
