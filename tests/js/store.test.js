import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createStore } from '../../web/js/store.js';

test('set calls subscribers in order with the new state and only the changed keys', () => {
  const store = createStore({ a: 1, b: 2, c: 3 });
  const calls = [];
  store.subscribe((state, changed) => calls.push(['first', state, changed]));
  store.subscribe((state, changed) => calls.push(['second', state, changed]));
  const before = store.get();
  store.set({ a: 1, b: 5, d: 7 });
  assert.deepEqual(calls.map((c) => c[0]), ['first', 'second']);
  assert.deepEqual(calls[0][2], ['b', 'd']);
  assert.deepEqual(calls[0][1], { a: 1, b: 5, c: 3, d: 7 });
  assert.equal(calls[0][1], store.get());
  assert.notEqual(before, store.get(), 'the state object is replaced, never changed in place');
  assert.deepEqual(before, { a: 1, b: 2, c: 3 });
});

test('a patch without a change by identity does nothing', () => {
  const list = [1];
  const store = createStore({ list, flag: false });
  let calls = 0;
  store.subscribe(() => calls++);
  const before = store.get();
  store.set({ list, flag: false });
  store.set({});
  assert.equal(calls, 0);
  assert.equal(store.get(), before);
  store.set({ list: [1] }); // equal contents, new identity
  assert.equal(calls, 1);
});

test('unsubscribe removes exactly that subscriber, also during a notification', () => {
  const store = createStore({ n: 0 });
  const seen = [];
  let offA = null;
  offA = store.subscribe(() => {
    seen.push('a');
    offA();
  });
  store.subscribe(() => seen.push('b'));
  store.set({ n: 1 });
  store.set({ n: 2 });
  assert.deepEqual(seen, ['a', 'b', 'b']);
});
