// Local storage written in one run of the program is read in the next.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, stopAll } from './harness.js';

after(stopAll);

test('local storage survives a restart', async () => {
  const first = await launch({ keepDataHome: true });
  const value = `kept-${Date.now()}`;
  try {
    await first.script("localStorage.setItem('e2e-kept', arguments[0])", value);
  } finally {
    await first.stop();
  }
  const second = await launch({ dataHome: first.dataHome });
  try {
    assert.equal(await second.script("return localStorage.getItem('e2e-kept')"), value);
  } finally {
    await second.stop();
  }
});
