import { test } from 'node:test';
import assert from 'node:assert/strict';
import { screenNumber } from '../../web/js/identify.js';

test('an overlay shows its monitor number counted from 1', () => {
  assert.equal(screenNumber('id-0'), 1);
  assert.equal(screenNumber('id-2'), 3);
  assert.equal(screenNumber('id-12'), 13);
  assert.equal(screenNumber('main'), '');
});
