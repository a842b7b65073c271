// The Bible commands of the real program on a fresh profile: the bundled
// versions are listed and their chapters, passages side by side, references,
// cross references and word search answer through the page's API.
import fs from 'node:fs';
import path from 'node:path';
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, stopAll } from './harness.js';

after(stopAll);

// The command's answer as the page received it: WebDriver does not keep the
// order of an object's keys, a JSON text does.
async function answerText(app, name, args) {
  return JSON.parse(await app.driver.executeAsyncScript(
    `const [name, args, done] = arguments;
     window.vesperlumen.invoke(name, args).then((v) => done(JSON.stringify(v)), (e) => done(String(e)));`,
    name, args));
}

test('a fresh profile reads the bundled Bibles through the commands', async () => {
  const app = await launch();
  try {
    const versions = await app.api('bibleVersions');
    assert.deepEqual(versions.map((v) => [v.id, v.abbr, v.lang, v.removable]),
      [['kjv', 'KJV', 'en', false], ['web', 'WEB', 'en', false]]);
    assert.deepEqual(Object.keys((await answerText(app, 'bible_versions', {}))[0]),
      ['id', 'name', 'abbr', 'lang', 'removable', 'revision']);

    const books = await app.api('bibleBooks', 'kjv');
    assert.equal(books.length, 66);
    assert.deepEqual(books[42], { usfm: 'JHN', name: 'John', chapters: 21 });

    const chapter = await app.api('bibleChapter', ['kjv', 'web'], 'JHN', 3);
    assert.equal(chapter.length, 36);
    assert.equal(chapter[15].id, 'JHN.3.16');
    assert.match(chapter[15].texts[0], /^For God so loved the world/);
    assert.match(chapter[15].texts[1], /^For God so loved the world/);

    const passage = await app.api('biblePassage', ['web', 'kjv'], 'PSA', 23, 1, 3);
    assert.deepEqual(passage.map((v) => v.refs), [['Psalms 23:1', 'Psalms 23:1'],
      ['Psalms 23:2', 'Psalms 23:2'], ['Psalms 23:3', 'Psalms 23:3']]);
    await assert.rejects(app.api('biblePassage', ['kjv', 'kjv'], 'PSA', 23, 1, 3),
      /Choose two different Bible versions\./);

    assert.deepEqual(await app.call('parse_reference', { translation: 'kjv', input: 'Jn 3:16-18' }),
      { book: 'JHN', chapter: 3, verse: 16, verse_end: 18 });
    assert.equal(await app.call('parse_reference', { translation: 'kjv', input: 'Nowhere 3' }), null);

    const related = await app.call('cross_refs', { translation: 'kjv', reference: 'JHN.3.16' });
    assert.ok(related.length > 0 && related.length <= 30);
    const relatedText = await answerText(app, 'cross_refs', { translation: 'kjv', reference: 'JHN.3.16' });
    assert.deepEqual(Object.keys(relatedText[0]), ['reference', 'label', 'book', 'chapter', 'verse', 'text', 'votes']);

    const hits = await app.api('searchBible', 'web', 'eternal life');
    assert.ok(hits.some((h) => h.label === 'John 3:16'), JSON.stringify(hits.slice(0, 5)));
    assert.ok(fs.existsSync(path.join(app.appDir, 'search', 'web.fts')));
    await assert.rejects(app.api('searchBible', 'nkjv', 'love'), /unknown translation: nkjv/);
  } finally {
    await app.stop();
  }
});
