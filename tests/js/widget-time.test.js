import { test } from 'node:test';
import assert from 'node:assert/strict';
import { durationText, widgetTime, widestShape, widgetTicks } from '../../web/js/stage/widget-time.js';

const at = (h, m, s = 0, ms = 0) => new Date(2026, 2, 14, h, m, s, ms).getTime();

test('duration text switches to hours at one hour', () => {
  for (const [s, text] of [[0, '00:00'], [59, '00:59'], [3599, '59:59'], [3600, '1:00:00'], [36000, '10:00:00'], [-5, '00:00']]) {
    assert.equal(durationText(s), text, `${s} s`);
  }
});

test('clock text in both formats', () => {
  const cases = [
    [{ format: '24h', seconds: false }, at(9, 5), '09:05'],
    [{ format: '24h', seconds: true }, at(21, 5, 7), '21:05:07'],
    [{ format: '12h', seconds: false }, at(21, 5), '9:05 PM'],
    [{ format: '12h', seconds: false }, at(0, 0), '12:00 AM'],
    [{ format: '12h', seconds: false }, at(12, 30), '12:30 PM'],
    [{ format: '12h', seconds: true }, at(11, 59, 59), '11:59:59 AM'],
  ];
  for (const [w, now, text] of cases) {
    assert.deepEqual(widgetTime({ type: 'clock', title: '', ...w }, now), { text, done: false });
  }
});

test('stopwatch adds the running time to the elapsed time', () => {
  const now = at(10, 0);
  const running = { type: 'timer', mode: 'up', running: true, startedAt: now - 61500, elapsedMs: 0 };
  assert.deepEqual(widgetTime(running, now), { text: '01:01', done: false });
  const paused = { type: 'timer', mode: 'up', running: false, startedAt: now - 999999, elapsedMs: 3600000 };
  assert.deepEqual(widgetTime(paused, now), { text: '1:00:00', done: false });
});

test('countdowns round up and are done at zero', () => {
  const now = at(10, 0);
  const down = (extra) => widgetTime({ type: 'timer', mode: 'down', ...extra }, now);
  assert.deepEqual(down({ running: true, endsAt: now + 1200 }), { text: '00:02', done: false });
  assert.deepEqual(down({ running: true, endsAt: now }), { text: '00:00', done: true });
  assert.deepEqual(down({ running: true, endsAt: now - 5000 }), { text: '00:00', done: true });
  assert.deepEqual(down({ running: false, remainingMs: 600000, endsAt: 0 }), { text: '10:00', done: false });
  assert.deepEqual(down({ running: false, remainingMs: 0 }), { text: '00:00', done: true });
});

test('countdown to a time of day', () => {
  const until = (target, now) => widgetTime({ type: 'timer', mode: 'until', target, running: false }, now);
  assert.deepEqual(until('10:30', at(10, 0)), { text: '30:00', done: false });
  assert.deepEqual(until('10:30', at(10, 29, 59, 500)), { text: '00:01', done: false });
  assert.deepEqual(until('09:00', at(10, 0)), { text: '00:00', done: true });
  assert.deepEqual(until(null, at(10, 0)), { text: '00:00', done: true });
});

test('which widgets tick and the widest shape of a text', () => {
  assert.equal(widgetTicks({ type: 'clock' }), true);
  assert.equal(widgetTicks({ type: 'timer', mode: 'until', running: false }), true);
  assert.equal(widgetTicks({ type: 'timer', mode: 'down', running: false }), false);
  assert.equal(widgetTicks({ type: 'timer', mode: 'up', running: true }), true);
  assert.equal(widestShape('9:05 PM'), '8:88 PM');
  assert.equal(widestShape('1:00:00'), '8:88:88');
});
