// The page side of the update check: preferences, the daily rule, the remembered
// version and which of two overlapping checks may write its answer.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { createStore } from '../../web/js/store.js';
import { useFakeStorage } from './storage-support.js';

const DAY = 86_400_000;

// The page object: each call of a command waits until the test answers it.
const pending = [];
let version = '0.1.0';
globalThis.vesperlumen = {
  label: 'main',
  invoke(name) {
    if (name === 'get_app_version') return version instanceof Error ? Promise.reject(version) : Promise.resolve(version);
    return new Promise((resolve, reject) => pending.push({ name, resolve, reject }));
  },
};
const storage = useFakeStorage();
const updates = await import('../../web/js/updates.js');

const settle = () => new Promise((resolve) => setImmediate(resolve));
const info = (over = {}) => ({
  current: '0.1.0', newer: true, version: '1.2.3', released: '', notes: '', download: null, page: null, ...over,
});

beforeEach(() => {
  storage.clear();
  pending.length = 0;
  version = '0.1.0';
});

test('only "0" turns the automatic check off', () => {
  const cases = [[undefined, true], ['1', true], ['0', false], ['', true], ['no', true], ['00', true]];
  for (const [stored, on] of cases) {
    if (stored === undefined) storage.delete('updateCheck');
    else storage.set('updateCheck', stored);
    assert.equal(updates.autoCheckOn(), on, `updateCheck ${JSON.stringify(stored)}`);
  }
  updates.setAutoCheck(false);
  assert.equal(storage.get('updateCheck'), '0');
  updates.setAutoCheck(true);
  assert.equal(storage.get('updateCheck'), '1');
});

test('a check is due after more than a day, or when the stored time cannot be trusted', () => {
  const now = 1_750_000_000_000;
  const cases = [
    [undefined, true],
    [String(now - DAY), false],      // exactly one day: not yet
    [String(now - DAY - 1), true],
    [String(now - 1000), false],
    [String(now), false],
    [String(now + 60_000), true],    // in the future: the clock moved, treat as never checked
    ['abc', true],
    ['', true],
    ['1.5e12', true],
    [' 1750000000000', true],
    ['-5', true],
  ];
  for (const [stored, due] of cases) {
    if (stored === undefined) storage.delete('lastUpdateCheck');
    else storage.set('lastUpdateCheck', stored);
    assert.equal(updates.checkIsDue(now), due, `lastUpdateCheck ${JSON.stringify(stored)}`);
  }
});

test('each answer becomes a state and is remembered', async () => {
  const cases = [
    ['newer', (p) => p.resolve(info()), { state: 'newer', info: info() }, true],
    ['current', (p) => p.resolve(info({ newer: false })), { state: 'current', info: info({ newer: false }) }, true],
    ['none', (p) => p.resolve(null), { state: 'none' }, true],
    ['offline', (p) => p.reject('Could not reach vesperlumen.invalid.'),
      { state: 'offline', message: 'Could not reach vesperlumen.invalid.' }, false],
    ['a server error', (p) => p.reject(new Error('vesperlumen.invalid answered with an error (503).')),
      { state: 'offline', message: 'vesperlumen.invalid answered with an error (503).' }, false],
  ];
  for (const [what, answer, expected, stampsTime] of cases) {
    storage.set('lastUpdateCheck', '5');
    storage.set('updateInfo', JSON.stringify(info({ version: '0.9.0' })));
    const store = createStore({ update: info({ version: '0.9.0' }) });
    const before = Date.now();
    const done = updates.checkForUpdates(store);
    assert.equal(pending.at(-1).name, 'check_for_updates');
    answer(pending.pop());
    assert.deepEqual(await done, expected, what);
    if (stampsTime) assert.ok(Number(storage.get('lastUpdateCheck')) >= before, what);
    else assert.equal(storage.get('lastUpdateCheck'), '5', what);
    if (what === 'newer') {
      assert.deepEqual(JSON.parse(storage.get('updateInfo')), info(), what);
      assert.deepEqual(store.get().update, info(), what);
    } else {
      // any other answer, a failure included, forgets the remembered version
      assert.equal(storage.get('updateInfo'), '', what);
      assert.equal(store.get().update, null, what);
    }
  }
});

test('a late answer of an older check changes nothing', async () => {
  const store = createStore({ update: null });
  const automatic = updates.checkForUpdates(store);
  const manual = updates.checkForUpdates(store);
  const [autoCall, manualCall] = pending.splice(0);
  manualCall.resolve(info());
  assert.equal((await manual).state, 'newer');
  autoCall.reject('Could not reach vesperlumen.invalid.');
  assert.equal((await automatic).state, 'offline'); // its caller still learns its own outcome
  assert.deepEqual(store.get().update, info());
  assert.deepEqual(JSON.parse(storage.get('updateInfo')), info());

  // The older one answering first is dropped too; the newer one writes when it lands.
  const older = updates.checkForUpdates(store);
  const newer = updates.checkForUpdates(store);
  const [olderCall, newerCall] = pending.splice(0);
  olderCall.resolve(info({ version: '9.9.9' }));
  await older;
  assert.deepEqual(store.get().update, info());
  newerCall.resolve(null);
  await newer;
  assert.equal(store.get().update, null);
});

test('at start a remembered version of this program shows at once', async () => {
  const cases = [
    ['same version', JSON.stringify(info()), '0.1.0', info()],
    ['written by an older program', JSON.stringify(info({ current: '0.0.9' })), '0.1.0', null],
    ['damaged', '{"current":"0.1.0",', '0.1.0', null],
    ['empty', '', '0.1.0', null],
    ['not an object', '"0.1.0"', '0.1.0', null],
    ['version call fails', JSON.stringify(info()), new Error('no host'), null],
  ];
  for (const [what, saved, running, shown] of cases) {
    storage.set('updateCheck', '0');
    storage.set('updateInfo', saved);
    version = running;
    const store = createStore({ update: null });
    await updates.startUpdates(store);
    assert.deepEqual(store.get().update, shown, what);
  }
  assert.equal(pending.length, 0); // the automatic check was off throughout
});

test('at start the automatic check runs only when it is on and due, without being waited for', async () => {
  const now = Date.now();
  const cases = [
    ['on, never checked', '1', undefined, true],
    ['on, two days ago', '1', String(now - 2 * DAY), true],
    ['on, an hour ago', '1', String(now - 3_600_000), false],
    ['on, not a number', '1', 'soon', true],
    ['on, in the future', '1', String(now + DAY), true],
    ['off, never checked', '0', undefined, false],
  ];
  for (const [what, on, last, runs] of cases) {
    storage.set('updateCheck', on);
    if (last === undefined) storage.delete('lastUpdateCheck');
    else storage.set('lastUpdateCheck', last);
    await updates.startUpdates(createStore({ update: null }));
    assert.equal(pending.length, runs ? 1 : 0, what);
    for (const p of pending.splice(0)) p.resolve(null);
    await settle();
  }
});

test('a check that answers while the start reads the version wins over the remembered note', async () => {
  storage.set('updateCheck', '0');
  storage.set('updateInfo', JSON.stringify(info()));
  let answerVersion;
  version = null;
  const original = globalThis.vesperlumen.invoke;
  globalThis.vesperlumen.invoke = (name) => (name === 'get_app_version'
    ? new Promise((resolve) => { answerVersion = resolve; })
    : original(name));
  try {
    const store = createStore({ update: null });
    const starting = updates.startUpdates(store);
    const manual = updates.checkForUpdates(store);
    pending.pop().resolve(info({ newer: false }));
    await manual;
    answerVersion('0.1.0');
    await starting;
    assert.equal(store.get().update, null);
  } finally {
    globalThis.vesperlumen.invoke = original;
  }
});
