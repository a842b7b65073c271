import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  bgOf, durationFrom, findStep, isLangCode, jumpIndex, liveItemId, liveOutOfStep, nextLinesOf, passageLabel, passageOf, referenceText,
  textColourBackground, timerLabel, timerRunsOutIn, timerStart, timerSummary, timerToggle, today,
} from '../../web/js/event-logic.js';

// A run sheet by its slides: 't' a text slide, 'a' an audio slide.
const sheet = (...items) => items.map((kinds) => [...kinds].map((k) => (k === 'a' ? { audio: {} } : { columns: [] })));

test('a step lands on the next slide to show, across items, over audio and empty items', () => {
  const run = sheet('ttt', 'a', '', 'tt', 'at');
  const cases = [
    // [from item, first candidate, direction, want]
    ['within an item', 0, 1, 1, { item: 0, slide: 1 }],
    ['from the last slide of a song into the next item, over audio and an empty item', 0, 3, 1, { item: 3, slide: 0 }],
    ['backwards from the first slide to the last of the item before, over audio and empty', 3, -1, -1, { item: 0, slide: 2 }],
    ['an audio slide at the start of the item is passed over', 4, 0, 1, { item: 4, slide: 1 }],
    ['past the last item nothing happens', 4, 2, 1, null],
    ['before the first item nothing happens', 0, -1, -1, null],
    ['a live index beyond what the item now holds goes on to the next item', 0, 9, 1, { item: 3, slide: 0 }],
  ];
  for (const [what, item, start, dir, want] of cases) {
    assert.deepEqual(findStep({ count: run.length, slidesAt: (i) => run[i], item, start, dir }), want, what);
  }
});

test('a step waits for the slides of an item it has to pass that are not loaded yet', () => {
  const run = sheet('t', 'tt', 't');
  const loaded = [run[0], undefined, run[2]];
  const args = { count: 3, item: 0, start: 1, dir: 1 };
  assert.deepEqual(findStep({ ...args, slidesAt: (i) => loaded[i] }), { pending: 1 });
  loaded[1] = run[1];
  assert.deepEqual(findStep({ ...args, slidesAt: (i) => loaded[i] }), { item: 1, slide: 0 });
  // Backwards too: the item before is waited for once the shown one has nothing more.
  assert.deepEqual(findStep({ count: 3, item: 2, start: -1, dir: -1, slidesAt: (i) => (i === 2 ? run[2] : undefined) }),
    { pending: 1 });
});

test('hotkeys jump to the next slide with that key after the current one, then wrap', () => {
  const slides = [{ key: 'c' }, { key: '1' }, { key: 'c' }, { key: null }, { key: 'c' }];
  const cases = [['c', -1, 0], ['c', 0, 2], ['c', 2, 4], ['c', 4, 0], ['1', 3, 1], ['x', 0, -1]];
  for (const [key, current, want] of cases) assert.equal(jumpIndex(slides, key, current), want, `${key} from ${current}`);
});

test('what the stage screens show as next: the first column without empty lines, or nothing', () => {
  assert.deepEqual(nextLinesOf({ columns: [{ text: 'One\n\n  \nTwo', lang: 'ml' }, { text: 'other' }] }),
    { lines: [{ text: 'One', lang: 'ml' }, { text: 'Two', lang: 'ml' }] });
  for (const slide of [{ columns: [] }, { columns: [{ text: '\n' }] }, null]) assert.equal(nextLinesOf(slide), null);
});

test('the live item is read from the live key of an event slide only', () => {
  const cases = [
    [{ kind: 'event', key: '12:3' }, 12],
    [{ kind: 'song', key: 12 }, null],
    [{ kind: 'event', key: 'x:1' }, null],
    [null, null],
  ];
  for (const [live, want] of cases) assert.equal(liveItemId(live), want, JSON.stringify(live));
});

test('a picture or video item fills the screen with its own file, whatever background it inherits', () => {
  const eff = { mode: 'color', color: '#112233', media_id: null, dim: 40, text: '#ffffff', fit: null, from: null };
  assert.deepEqual(bgOf({ kind: 'video', media_id: 7, autoplay: true, repeat: true, eff }), {
    mode: 'media', color: null, media_id: 7, dim: 0, text: null, fit: 'contain', once: true, autoplay: true, loop: true,
  });
  assert.equal(bgOf({ kind: 'image', media_id: 7, eff }).once, false);
  // A missing file, and every other kind, show what the item inherits.
  assert.equal(bgOf({ kind: 'video', media_id: 7, missing: true, eff }), eff);
  assert.equal(bgOf({ kind: 'song', eff }), eff);
  assert.equal(bgOf({ kind: 'song', eff: null }), null);
});

test('the live content is out of step when the item\'s background, transition or theme changed', () => {
  const item = { kind: 'song', eff: { mode: 'color', color: '#000000' }, transition: 'fade', theme_eff: 3 };
  const live = { bg: bgOf(item), transition: 'fade', theme: 3 };
  assert.equal(liveOutOfStep(live, item), false);
  assert.equal(liveOutOfStep(live, { ...item, eff: { mode: 'color', color: '#ffffff' } }), true);
  assert.equal(liveOutOfStep(live, { ...item, transition: null }), true);
  assert.equal(liveOutOfStep(live, { ...item, theme_eff: null }), true);
});

test('a text colour keeps the background the item shows', () => {
  const display = { bgMode: 'color', bg: '#0b1d3a', bgMedia: null, bgDim: 0, bgFit: 'cover' };
  const own = { mode: 'media', color: null, media_id: 4, dim: 20, text: null, fit: 'contain' };
  const inherited = { mode: 'color', color: '#222222', media_id: null, dim: 0, text: null, fit: null, from: 9 };
  const cases = [
    ['its own background', { bg: own, eff: { ...own, from: 1 } }, { ...own, text: '#ffe066' }],
    ['what it inherits', { bg: { mode: 'inherit' }, eff: inherited },
      { mode: 'color', color: '#222222', media_id: null, dim: 0, text: '#ffe066', fit: null }],
    ['the default background', { bg: { mode: 'inherit' }, eff: null },
      { mode: 'color', color: '#0b1d3a', media_id: null, dim: 0, text: '#ffe066', fit: 'cover' }],
  ];
  for (const [what, item, want] of cases) assert.deepEqual(textColourBackground(item, display, '#ffe066'), want, what);
  assert.equal(textColourBackground(cases[0][1], display, null).text, null);
});

test('a countdown pauses with what is left, resumes from there, and starts again full once run out', () => {
  const item = { kind: 'timer', timer_mode: 'down', duration_secs: 300 };
  let s = timerStart(item);
  assert.equal(timerLabel(s, item), 'Start');
  s = timerToggle(s, item, 1000);
  assert.deepEqual([s.running, s.endsAt, timerLabel(s, item, 1000)], [true, 301000, 'Pause']);
  s = timerToggle(s, item, 211000); // 90 seconds left
  assert.deepEqual([s.running, s.remainingMs, timerLabel(s, item, 211000)], [false, 90000, 'Resume']);
  s = timerToggle(s, item, 500000);
  assert.equal(s.endsAt, 590000);
  s = timerToggle(s, item, 700000); // ran out 110 seconds ago: one press runs it again
  assert.deepEqual([s.running, s.remainingMs, s.endsAt], [true, 300000, 1000000]);
});

test('a countdown that ran out offers Start, and one press runs it again from its full length', () => {
  const item = { kind: 'timer', timer_mode: 'down', duration_secs: 3 };
  const running = timerToggle(timerStart(item), item, 10000); // runs out at 13000
  const cases = [
    // [now, label, what one press leaves: running and ending at, ms to the repaint]
    [12999, 'Pause', [false, null], 1],
    [13000, 'Start', [true, 16000], null],
    [20000, 'Start', [true, 23000], null],
  ];
  for (const [now, label, after, repaint] of cases) {
    assert.equal(timerLabel(running, item, now), label, `label at ${now}`);
    const pressed = timerToggle(running, item, now);
    assert.deepEqual([pressed.running, pressed.endsAt], after, `press at ${now}`);
    assert.equal(timerRunsOutIn(running, item, now), repaint, `repaint at ${now}`);
    if (pressed.running) assert.equal(timerLabel(pressed, item, now), 'Pause', `after the press at ${now}`);
  }
  const stopwatch = { kind: 'timer', timer_mode: 'up' };
  const watching = timerToggle(timerStart(stopwatch), stopwatch, 0);
  assert.equal(timerLabel(watching, stopwatch, 10 * 60000), 'Pause', 'a stopwatch never runs out');
  assert.equal(timerRunsOutIn(watching, stopwatch, 0), null);
  assert.equal(timerRunsOutIn(timerStart(item), item, 0), null, 'a stopped countdown has nothing to wait for');
});

test('a stopwatch adds up the time it ran', () => {
  const item = { kind: 'timer', timer_mode: 'up' };
  let s = timerToggle(timerStart(item), item, 1000);
  s = timerToggle(s, item, 61000);
  assert.deepEqual([s.elapsedMs, timerLabel(s, item)], [60000, 'Resume']);
  s = timerToggle(s, item, 100000);
  assert.equal(s.startedAt, 100000);
  s = timerToggle(s, item, 105000);
  assert.equal(s.elapsedMs, 65000);
});

test('summaries of timer items', () => {
  const cases = [
    [{ timer_mode: 'down', subtitle: 'Timer \u00b7 Countdown 1:30' }, "Counts down from 1:30. Use Start in this pane's header."],
    [{ timer_mode: 'until', target_time: '10:30' }, 'Counts down to 10:30 today, by itself.'],
    [{ timer_mode: 'up' }, 'Stopwatch: counts up from 0:00 when you press Start.'],
  ];
  for (const [item, want] of cases) assert.equal(timerSummary(item), want);
});

test('timer minutes and seconds must be whole numbers of 0 or more', () => {
  const cases = [
    ['1', '90', 150], ['', '', 0], [' 2 ', '0', 120], ['0', '0', 0],
    ['1.5', '0', null], ['-1', '0', null], ['1', 'x', null], ['1e2', '0', null],
  ];
  for (const [m, s, want] of cases) assert.equal(durationFrom(m, s), want, `${m} and ${s}`);
});

test('the Bible dialog: the reference it prefills, what it keeps and how it names the passage', () => {
  assert.equal(referenceText('John', 3, 16, 18), 'John 3:16-18');
  assert.equal(referenceText('John', 3, 16, 16), 'John 3:16');
  assert.equal(referenceText('John', 3, null, null), 'John 3');
  assert.deepEqual(passageOf({ book: 'JHN', chapter: 3, verse: 16, verse_end: null }),
    { book: 'JHN', chapter: 3, verse_start: 16, verse_end: 16 });
  assert.deepEqual(passageOf({ book: 'JHN', chapter: 3, verse: null, verse_end: null }),
    { book: 'JHN', chapter: 3, verse_start: null, verse_end: null });
  const verses = [16, 17, 18].map((num) => ({ num, refs: [`John 3:${num}`] }));
  assert.deepEqual(passageLabel(verses), { label: 'John 3:16\u201318', count: ' \u00b7 3 verses' });
  assert.deepEqual(passageLabel(verses.slice(0, 1)), { label: 'John 3:16', count: ' \u00b7 1 verse' });
});

test('today is the local date with four digits of year and two of month and day', () => {
  assert.equal(today(new Date(2025, 2, 3)), '2025-03-03');
  assert.equal(today(new Date(2024, 11, 31, 23, 59)), '2024-12-31');
});

test('only language codes of 2 to 8 letters a to z and "-" are taken as a lang', () => {
  const cases = [['en', true], ['ml', true], ['zh-hant', true], ['e', false], ['EN', false], ['toolonglang', false],
    ['en"x', false], ['', false], [null, false]];
  for (const [code, want] of cases) assert.equal(isLangCode(code), want, String(code));
});
