import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { restoreStorage, useFakeStorage } from './storage-support.js';

const {
  freshTimer, loadServiceTimer, minutesToMs, msToMinutesText, pauseTimer, pressStart, resetTimer, setTimerDuration,
  setTimerMode, startLabel, startTimer, timerFinished, timerWidget,
} = await import('../../web/js/service-timer.js');
const { widgetTime } = await import('../../web/js/stage/widget-time.js');

let stored;
beforeEach(() => { stored = useFakeStorage(); });
afterEach(restoreStorage);

const MIN = 60000;
const shown = (state, now) => widgetTime(timerWidget(state), now);

test('the stored settings load as a stopped timer', () => {
  const cases = [
    [null, 'down', 300000],
    ['{"mode":"up","durationMs":-5}', 'up', 300000],
    ['{"mode":"down","durationMs":90000}', 'down', 90000],
    ['{"mode":"sideways","durationMs":"600000"}', 'down', 300000],
    ['{"mode":"up","durationMs":1e400}', 'up', 300000],
    ['not json', 'down', 300000],
    ['[1]', 'down', 300000],
  ];
  for (const [text, mode, durationMs] of cases) {
    stored.clear();
    if (text != null) stored.set('serviceTimer', text);
    assert.deepEqual(loadServiceTimer(), freshTimer(mode, durationMs), String(text));
  }
  assert.deepEqual(freshTimer('down', 5), {
    mode: 'down', durationMs: 5, running: false, endsAt: null, startedAt: null, remainingMs: 5, elapsedMs: 0,
  });
});

test('a countdown paused and started again ends on time, and runs again once finished', () => {
  const t0 = 1_000_000;
  const fresh = freshTimer('down', 5 * MIN);
  const running = startTimer(fresh, t0);
  assert.equal(fresh.running, false, 'the given state is left as it is');
  assert.equal(running.endsAt, t0 + 5 * MIN);
  assert.equal(startTimer(running, t0 + 999), running, 'starting a running timer changes nothing');

  const paused = pauseTimer(running, t0 + 2 * MIN);
  assert.deepEqual([paused.running, paused.remainingMs, paused.endsAt], [false, 3 * MIN, null]);
  assert.equal(pauseTimer(paused, t0 + 9 * MIN), paused, 'pausing a stopped timer changes nothing');
  assert.equal(shown(paused, t0 + 9 * MIN).text, '03:00', 'a paused timer does not count');

  const t1 = t0 + 10 * MIN;
  const again = startTimer(paused, t1);
  assert.equal(again.endsAt, t1 + 3 * MIN);
  assert.deepEqual(shown(again, t1 + 3 * MIN - 1), { text: '00:01', done: false });
  assert.deepEqual(shown(again, t1 + 3 * MIN), { text: '00:00', done: true });

  const finished = pauseTimer(again, t1 + 4 * MIN);
  assert.equal(finished.remainingMs, 0, 'never below zero');
  const restarted = startTimer(finished, t1 + 5 * MIN);
  assert.equal(restarted.endsAt, t1 + 10 * MIN, 'a finished countdown starts from its full length');
});

test('a stopwatch adds up the stretches it ran', () => {
  const a = startTimer(freshTimer('up', 5 * MIN), 0);
  const b = pauseTimer(a, 90000);
  const c = startTimer(b, 500000);
  assert.equal(shown(c, 500000 + 30000).text, '02:00');
  assert.equal(pauseTimer(c, 500000 + 3_600_000).elapsedMs, 3_690_000);
  assert.equal(shown(pauseTimer(c, 500000 + 3_600_000), 0).text, '1:01:30');
});

test('reset, type and duration changes stop the timer and keep the rest', () => {
  const running = startTimer(freshTimer('down', 5 * MIN), 100);
  assert.deepEqual(resetTimer(running), freshTimer('down', 5 * MIN));
  assert.deepEqual(setTimerMode(running, 'up'), freshTimer('up', 5 * MIN));
  assert.deepEqual(setTimerMode(setTimerMode(running, 'up'), 'down'), freshTimer('down', 5 * MIN));
  assert.deepEqual(setTimerDuration(running, 150000), freshTimer('down', 150000));
});

test('the widget the screens get', () => {
  const state = startTimer(freshTimer('up', MIN), 42);
  assert.deepEqual(timerWidget(state), {
    type: 'timer', mode: 'up', target: null, running: true, endsAt: null, remainingMs: MIN, startedAt: 42, elapsedMs: 0,
  });
});

test('the start button names what it will do', () => {
  const down = freshTimer('down', 5 * MIN);
  const up = freshTimer('up', 5 * MIN);
  const cases = [
    [down, 'Start'],
    [startTimer(down, 0), 'Pause'],
    [pauseTimer(startTimer(down, 0), 1000), 'Resume'],
    [pauseTimer(startTimer(down, 0), 0), 'Start'],
    [{ ...down, remainingMs: 0 }, 'Resume'],
    [up, 'Start'],
    [startTimer(up, 0), 'Pause'],
    [pauseTimer(startTimer(up, 0), 1), 'Resume'],
    [pauseTimer(startTimer(up, 0), 0), 'Start'],
  ];
  for (const [state, label] of cases) assert.equal(startLabel(state, 1000), label, JSON.stringify(state));
});

test('a countdown that ran out offers Start, and one press runs it again from its full length', () => {
  const running = startTimer(freshTimer('down', MIN), 0);
  assert.equal(startLabel(running, MIN - 1), 'Pause');
  assert.equal(timerFinished(running, MIN - 1), false);
  for (const now of [MIN, MIN + 5000]) {
    assert.equal(timerFinished(running, now), true);
    assert.equal(startLabel(running, now), 'Start', `at ${now}`);
    const again = pressStart(running, now);
    assert.deepEqual([again.running, again.remainingMs, again.endsAt], [true, MIN, now + MIN], `at ${now}`);
    assert.equal(startLabel(again, now), 'Pause');
  }
  assert.deepEqual(pressStart(running, 30000), pauseTimer(running, 30000), 'before the end a press pauses');
  const stopwatch = startTimer(freshTimer('up', MIN), 0);
  assert.equal(startLabel(stopwatch, 10 * MIN), 'Pause', 'a stopwatch never runs out');
  assert.deepEqual(pressStart(stopwatch, 10 * MIN), pauseTimer(stopwatch, 10 * MIN));
});

test('the minutes field takes 1 to 1440 minutes, fractions rounded to whole milliseconds', () => {
  const cases = [
    ['5', 300000], ['2.5', 150000], [' 1 ', 60000], ['1440', 86_400_000], ['0.00001', null],
    ['1.0000083', 60000], ['1.0000084', 60001], ['0', null], ['1441', null], ['-3', null], ['', null],
    ['  ', null], ['abc', null], ['5m', null], ['NaN', null], ['Infinity', null],
  ];
  for (const [text, ms] of cases) assert.equal(minutesToMs(text), ms, text);
  assert.deepEqual([150000, 300000, 90000, 89999].map(msToMinutesText), ['3', '5', '2', '1']);
});
