import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  DEFAULT_DISPLAY, normalizeOutputState, parseVideoCommand, readyPayload, videoReportOf, videoStatePayload,
} from '../../web/js/output-state.js';
import { FALLBACK_THEME, blankLayer } from '../../web/js/theme-model.js';

test('a missing or malformed state becomes a complete, empty one', () => {
  for (const payload of [undefined, null, 'x', [], { columns: 'a', info: 5, black: 'yes', display: [] }]) {
    const s = normalizeOutputState(payload);
    assert.deepEqual(s, {
      columns: [],
      widget: null,
      background: null,
      transition: null,
      theme: null,
      info: { title: '', eventName: '', next: null, timer: null },
      black: false,
      display: { ...DEFAULT_DISPLAY },
    });
  }
});

test('a live state keeps its slide, widget and settings', () => {
  const state = {
    columns: [{ ref: 'John 3:16', lines: [{ text: 'For God so loved', lang: 'en' }, { text: 'x', lang: 'en', tl: true, first: true }, 7] }],
    widget: { type: 'timer', mode: 'down', running: true, endsAt: 5, title: 'Break' },
    background: { kind: 'image', url: 'file:///m/1.png', dim: 20, fit: 'cover', color: '#000000', text: null },
    transition: 'zoom',
    theme: FALLBACK_THEME,
    info: { title: 'Song', eventName: 'Sunday', next: { lines: [{ text: 'Next', lang: 'en' }] }, timer: { type: 'timer', mode: 'up' } },
    black: true,
    display: { bg: '#112233', langFonts: { ml: { font: 'X' } } },
  };
  const s = normalizeOutputState(state);
  assert.deepEqual(s.columns, [{ ref: 'John 3:16', lines: [{ text: 'For God so loved', lang: 'en' }, { text: 'x', lang: 'en', tl: true, first: true }] }]);
  assert.equal(s.widget, state.widget);
  assert.equal(s.background, state.background);
  assert.equal(s.transition, 'zoom');
  assert.equal(s.theme, FALLBACK_THEME);
  assert.deepEqual(s.info.next, { lines: [{ text: 'Next', lang: 'en' }] });
  assert.equal(s.black, true);
  assert.equal(s.display.bg, '#112233');
  assert.equal(s.display.bgTransitionMs, 400);
  assert.equal(normalizeOutputState({ widget: { type: 'weather' } }).widget, null);
});

test('video commands are checked and clamped', () => {
  const cases = [
    [{ type: 'toggle', extra: 1 }, { type: 'toggle' }],
    [{ type: 'play', value: 3 }, { type: 'play' }],
    [{ type: 'pause' }, { type: 'pause' }],
    [{ type: 'seek', value: 1.5 }, { type: 'seek', value: 1 }],
    [{ type: 'seek', value: '0.5' }, null],
    [{ type: 'volume', value: -1 }, { type: 'volume', value: 0 }],
    [{ type: 'loop', value: 1 }, { type: 'loop', value: true }],
    [{ type: 'mute', muted: false }, { type: 'mute', muted: false }],
    [{ type: 'rewind' }, null],
    [null, null],
  ];
  for (const [input, want] of cases) assert.deepEqual(parseVideoCommand(input), want, JSON.stringify(input));
});

test('messages carry the window label, and reports are filed under the sender', () => {
  assert.deepEqual(readyPayload('out-1'), { label: 'out-1' });
  assert.deepEqual(videoStatePayload('out-stream', { playing: true, label: 'main' }), { playing: true, label: 'out-stream' });
  assert.deepEqual(videoStatePayload('out-0', { gone: true }), { gone: true, label: 'out-0' });
  assert.deepEqual(videoReportOf('out-2', { label: 'out-9', playing: false, time: 3 }), { label: 'out-2', state: { playing: false, time: 3 } });
  assert.equal(videoReportOf(undefined, { label: 'out-9' }), null);
});

test('blank layers are complete and take extras; the fallback theme matches the default', () => {
  const l = blankLayer('t9', 'clock', { size: 8 });
  assert.equal(Object.keys(l).length, 47);
  assert.deepEqual([l.id, l.kind, l.size, l.size_mode, l.fill_mode, l.children.length], ['t9', 'clock', 8, 'fixed', 'solid', 0]);
  const g = FALLBACK_THEME.layers[0];
  assert.deepEqual([g.id, g.kind, g.name, g.x, g.y, g.w, g.h, g.size_mode, g.fill_mode], ['g1', 'group', 'Text', 5, 4, 90, 92, 'auto', 'none']);
  assert.deepEqual(g.children.map((c) => [c.id, c.kind, c.scale, c.opacity, c.size_mode, c.fill_mode]), [
    ['t1', 'lyrics', 100, 100, 'auto', 'none'],
    ['t2', 'translit', 62, 80, 'auto', 'none'],
    ['t3', 'reference', 50, 85, 'auto', 'none'],
  ]);
  assert.ok(Object.isFrozen(g.children[0]));
});
