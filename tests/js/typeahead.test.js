import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createTypeAhead } from '../../web/js/components/typeahead.js';

function typing(labels) {
  let clock = 1000;
  const ahead = createTypeAhead((item) => item, { now: () => clock });
  let selected = -1;
  return {
    ahead,
    // Types one character `after` ms after the previous one and moves the selection as a list would.
    type(character, after = 100) {
      clock += after;
      const index = ahead.press(character, labels, selected);
      if (index !== -1) selected = index;
      return index;
    },
    wait(ms) { clock += ms; },
  };
}

test('a repeated letter steps through the items that start with it, wrapping', () => {
  const t = typing(['Bless', 'Blessed', 'Break', 'Amazing']);
  assert.equal(t.type('b'), 0);
  assert.equal(t.type('b', 200), 1);
  assert.equal(t.type('b', 200), 2);
  assert.equal(t.type('b', 200), 0);
});

test('a quickly typed word narrows from the current item; a pause starts again', () => {
  const t = typing(['Bless', 'Blessed', 'Break']);
  assert.equal(t.type('b'), 0);
  assert.equal(t.type('r'), 2);
  assert.equal(t.type('e'), 2);
  assert.equal(t.type('x'), -1, 'no label starts with brex');
  const u = typing(['Bless', 'Blessed', 'Break']);
  assert.equal(u.type('b'), 0);
  assert.equal(u.type('l'), 0, 'the current item stays while it still matches');
  assert.equal(u.type('e', 800), -1, 'after the pause the text is only "e"');
});

test('labels and typed text compare in NFC and lower case', () => {
  const composed = 'Éden';
  const decomposed = 'E\u0301den';
  const t = typing(['Zion', decomposed, 'ദൈവം']);
  assert.equal(t.type('é'), 1);
  const m = typing(['Zion', composed, 'ദൈവം']);
  assert.equal(m.type('ദ'), 2);
  assert.equal(typing([]).type('a'), -1);
});

test('active is true only within 700 ms of the last character', () => {
  const t = typing(['a']);
  assert.equal(t.ahead.active, false);
  t.type('a');
  assert.equal(t.ahead.active, true);
  t.wait(699);
  assert.equal(t.ahead.active, true);
  t.wait(1);
  assert.equal(t.ahead.active, false);
});
