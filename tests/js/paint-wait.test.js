import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createPaintWait } from '../../web/js/screens/paint-wait.js';

// A wait whose one timer fires only when the test says so.
function fixture() {
  let timer = null;
  const wait = createPaintWait({
    limitMs: 250,
    setTimer: (fn) => { timer = fn; return 1; },
    clearTimer: () => { timer = null; },
  });
  const ran = [];
  return { wait, ran, work: (name) => () => ran.push(name), fire: () => { const fn = timer; timer = null; fn?.(); }, armed: () => timer !== null };
}

test('work runs at once while no window has a state to paint', () => {
  const f = fixture();
  f.wait.after(f.work('a'));
  assert.deepEqual(f.ran, ['a']);
  assert.equal(f.armed(), false);
});

test('work waits until every window painted every state it was sent, and only the latest work runs', () => {
  const f = fixture();
  f.wait.sent('out-stream');
  f.wait.sent('out-stream');
  f.wait.sent('out-0');
  f.wait.after(f.work('old'));
  f.wait.after(f.work('new'));
  f.wait.painted('out-stream');
  f.wait.painted('out-0');
  assert.deepEqual(f.ran, []);
  f.wait.painted('out-stream');
  assert.deepEqual(f.ran, ['new']);
  assert.equal(f.armed(), false);
});

test('a window that closes or never answers is not waited for', () => {
  const closed = fixture();
  closed.wait.sent('out-0');
  closed.wait.after(closed.work('a'));
  closed.wait.gone('out-0');
  assert.deepEqual(closed.ran, ['a']);

  const silent = fixture();
  silent.wait.sent('out-0');
  silent.wait.after(silent.work('a'));
  silent.fire();
  assert.deepEqual(silent.ran, ['a']);
  // What it had not painted is forgotten: the next change waits only for its own state.
  silent.wait.sent('out-0');
  silent.wait.after(silent.work('b'));
  silent.wait.painted('out-0');
  assert.deepEqual(silent.ran, ['a', 'b']);
});

test('reports beyond the states sent (a window renewing its page paints each state twice) do not count ahead', () => {
  const f = fixture();
  f.wait.sent('out-0');
  f.wait.painted('out-0');
  f.wait.painted('out-0');
  f.wait.sent('out-0');
  f.wait.after(f.work('a'));
  assert.deepEqual(f.ran, []);
  f.wait.painted('out-0');
  assert.deepEqual(f.ran, ['a']);
});
