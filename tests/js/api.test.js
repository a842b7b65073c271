// What js/api sends through the page object: the argument objects and the raw call.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';

const calls = [];
globalThis.vesperlumen = {
  label: 'main',
  invoke(name, args, options) {
    calls.push({ name, args, options });
    return Promise.resolve(null);
  },
};
const api = await import('../../web/js/api.js');

beforeEach(() => { calls.length = 0; });

const last = () => calls[calls.length - 1];

test('every wrapper calls its command with the argument object', async () => {
  const cases = [
    ['getAppVersion', [], 'get_app_version', undefined],
    ['logFrontendError', ['m', 's'], 'log_frontend_error', { message: 'm', source: 's' }],
    ['searchSongs', ['love', 'en'], 'search_songs', { query: 'love', lang: 'en' }],
    ['searchSongs', ['love', null, 'songs'], 'search_songs', { query: 'love', lang: null, caller: 'songs' }],
    ['searchSongs', ['love', null, 'songs', 100], 'search_songs', { query: 'love', lang: null, caller: 'songs', limit: 100 }],
    ['updateSong', [3, { title: 't' }], 'update_song', { id: 3, song: { title: 't' } }],
    ['openScreen', ['out-0', 10, 20], 'open_screen', { label: 'out-0', x: 10, y: 20 }],
    ['bibleChapter', [['kjv'], 'JHN', 3], 'bible_chapter', { translations: ['kjv'], book: 'JHN', chapter: 3 }],
    ['listEvents', [], 'list_events', { templates: false }],
    ['listEvents', [true], 'list_events', { templates: true }],
    ['copyEvent', [1, 'n', true], 'copy_event', { id: 1, name: 'n', asTemplate: true }],
    ['listEventItems', [4], 'list_event_items', { eventId: 4 }],
    ['setItemTheme', [4, 9], 'set_item_theme', { id: 4, themeId: 9 }],
    ['exportRunSheetText', [1, true, false, { 2: 1 }], 'export_run_sheet_text',
      { eventId: 1, includeLyrics: true, includeChords: false, transposes: { 2: 1 } }],
    ['importMediaPaths', [['/a.mp4']], 'import_media_paths', { paths: ['/a.mp4'] }],
  ];
  for (const [fn, args, name, sent] of cases) {
    await api[fn](...args);
    assert.equal(last().name, name, fn);
    assert.deepEqual(last().args, sent, fn);
  }
});

test('getSong sends no splitting and no transposition as null, never 0', async () => {
  await api.getSong(5, { maxLines: 0, transpose: 0 });
  assert.deepEqual(last().args, { id: 5, maxLines: null, transpose: null });
  await api.getSong(5);
  assert.deepEqual(last().args, { id: 5, maxLines: null, transpose: null });
  await api.getSong(5, { maxLines: 4, transpose: -2 });
  assert.deepEqual(last().args, { id: 5, maxLines: 4, transpose: -2 });
});

test('biblePassage sends missing verses as null', async () => {
  await api.biblePassage(['kjv'], 'JHN', 3);
  assert.deepEqual(last().args, { translations: ['kjv'], book: 'JHN', chapter: 3, verseStart: null, verseEnd: null });
  await api.biblePassage(['kjv'], 'JHN', 3, 16, 17);
  assert.deepEqual(last().args, { translations: ['kjv'], book: 'JHN', chapter: 3, verseStart: 16, verseEnd: 17 });
});

test('saveMediaThumb sends the raw bytes with the id in the x-id header', async () => {
  const bytes = new Uint8Array([1, 2, 3]);
  await api.saveMediaThumb(12, bytes);
  assert.equal(last().name, 'save_media_thumb');
  assert.ok(last().args instanceof Uint8Array);
  assert.deepEqual([...last().args], [1, 2, 3]);
  assert.deepEqual(last().options, { headers: { 'x-id': '12' } });
});

// Which names api.js calls is checked against the back end's command table by
// the C++ test ApiNames; here each wrapper must call one command of its own.
test('every wrapper besides the bridge exports calls one command, no two the same', async () => {
  const bridge = ['chooseFiles', 'chooseSavePath', 'convertFileSrc', 'emit', 'emitTo', 'listen', 'printPage',
    'savePathWithExtension', 'windowLabel'];
  for (const name of bridge) assert.equal(typeof api[name], 'function', name);
  const wrappers = Object.keys(api).filter((k) => !bridge.includes(k));
  const called = new Map();
  for (const fn of wrappers) {
    calls.length = 0;
    await api[fn]();
    assert.equal(calls.length, 1, fn);
    assert.equal(called.get(calls[0].name), undefined, `${fn} and ${called.get(calls[0].name)} call ${calls[0].name}`);
    called.set(calls[0].name, fn);
  }
  assert.equal(api.windowLabel(), 'main');
});
