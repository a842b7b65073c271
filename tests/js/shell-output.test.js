import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createStore } from '../../web/js/store.js';
import { createOutputState, liveStatusText } from '../../web/js/shell/output.js';
import { buildColumn } from '../../web/js/columns.js';

const display = { translit: 'off', bg: '#112233', themeId: null, langFonts: {} };
const song = {
  kind: 'song', key: 7, index: 2, title: 'Amazing Grace', eventName: '',
  columns: [{ text: 'Amazing grace\nHow sweet', lang: 'en', ref: '' }],
  next: { lines: [{ text: 'Twas grace', lang: 'en' }] },
};

function shellStore(patch = {}) {
  return createStore({ live: null, black: false, display, media: {}, themes: {}, themeList: [], serviceTimer: null, ...patch });
}

test('nothing live gives an empty state with the default background and black as set', () => {
  const store = shellStore({ black: true });
  const { outputState } = createOutputState(store, { buildColumn });
  const out = outputState();
  assert.deepEqual(out.columns, []);
  assert.equal(out.widget, null);
  assert.deepEqual(out.info, { title: '', eventName: '', next: null, timer: null });
  assert.deepEqual(out.background, { kind: 'color', color: '#112233', text: null });
  assert.equal(out.black, true);
  assert.equal(out.display, display);
});

test('live content becomes columns, info and the helpers\' background and theme', () => {
  const calls = [];
  const store = shellStore({ live: { ...song, bg: { mode: 'color', color: '#ff0000' }, theme: 4, transition: 'fade' } });
  const { outputState } = createOutputState(store, {
    buildColumn,
    resolveBackground: (bg, d, media) => { calls.push(['bg', bg, d, media]); return { kind: 'color', color: bg.color, text: '#ffffff' }; },
    resolveTheme: (id) => { calls.push(['theme', id]); return { id }; },
    timerWidget: (timer) => ({ type: 'timer', ...timer }),
  });
  const out = outputState();
  assert.equal(out.columns.length, 1);
  assert.deepEqual(out.columns[0].lines.map((l) => l.text), ['Amazing grace', 'How sweet']);
  assert.equal(out.transition, 'fade');
  assert.deepEqual(out.theme, { id: 4 });
  assert.deepEqual(out.info, { title: 'Amazing Grace', eventName: '', next: song.next, timer: null });
  assert.deepEqual(calls[0], ['bg', { mode: 'color', color: '#ff0000' }, display, {}]);
});

test('a screen\'s settings: its own theme, a colour background keeping the text colour, info only', () => {
  const store = shellStore({
    live: { ...song, widget: { type: 'clock' } },
    themes: { 9: { id: 9, name: 'Nine', theme: { name: 'nine' } } },
  });
  const { outputStateFor } = createOutputState(store, {
    buildColumn,
    resolveBackground: () => ({ kind: 'image', url: 'x', text: '#eeeeee' }),
    resolveTheme: () => ({ name: 'default' }),
    enrichTheme: (theme) => ({ ...theme, enriched: true }),
  });
  const plain = outputStateFor({ themeId: null, bgMode: 'follow', bgColor: '#000000', shows: 'live' });
  assert.deepEqual(plain.theme, { name: 'default' });
  assert.equal(plain.background.kind, 'image');
  assert.equal(plain.columns.length, 1);

  const own = outputStateFor({ themeId: 9, bgMode: 'color', bgColor: '#00b140', shows: 'info' });
  assert.deepEqual(own.theme, { name: 'nine', enriched: true });
  assert.deepEqual(own.background, { kind: 'color', color: '#00b140', text: '#eeeeee' });
  assert.deepEqual(own.columns, []);
  assert.equal(own.widget, null);
  assert.equal(own.info.title, 'Amazing Grace', 'the theme\'s information items still show');

  const gone = outputStateFor({ themeId: 3, bgMode: 'follow', shows: 'live' });
  assert.deepEqual(gone.theme, { name: 'default' }, 'a theme that no longer exists falls back');
});

test('status line: black, a reference, or the slide number', () => {
  const verse = { columns: [{ ref: 'John 3:16' }], index: 15 };
  const cases = [
    [{ live: null, black: false }, null],
    [{ live: null, black: true }, 'Black screen'],
    [{ live: verse, black: true }, 'Black screen'],
    [{ live: verse, black: false }, 'Live · John 3:16'],
    [{ live: { columns: [{ ref: '' }], index: 2 }, black: false }, 'Live · slide 3'],
  ];
  for (const [state, expected] of cases) assert.equal(liveStatusText(state), expected);
});
