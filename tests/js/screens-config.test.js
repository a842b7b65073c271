import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import {
  DEFAULT_CONFIG, STREAM_KEY, configFor, disconnectedText, isOutputLabel, loadConfigs, outputAspectOf, saveConfigs, screenKey,
  screensToStart, withChange,
} from '../../web/js/screens/config.js';

import { restoreStorage, useFakeStorage } from './storage-support.js';

afterEach(restoreStorage);

const primary = { index: 0, name: 'Built-in', width: 1920, height: 1080, x: 0, y: 0, primary: true };
const projector = { index: 1, name: 'Projector', width: 1280, height: 1024, x: 1920, y: 0, primary: false };
const tv = { index: 2, name: 'TV', width: 1280, height: 720, x: 3200, y: 0, primary: false };

test('a monitor is known by name, position and size, so a moved one starts from the defaults', () => {
  assert.equal(screenKey(projector), 'Projector|1920,0|1280x1024');
  const configs = withChange({}, screenKey(projector), { on: true, shows: 'info' });
  assert.deepEqual(configFor(configs, screenKey(projector)), { ...DEFAULT_CONFIG, on: true, shows: 'info' });
  assert.deepEqual(configFor(configs, screenKey({ ...projector, x: 0, y: 1080 })), DEFAULT_CONFIG);
});

test('only changed fields are stored; a field back at its default drops out, and an empty entry with it', () => {
  let configs = withChange({}, STREAM_KEY, { themeId: 4, bgMode: 'color', bgColor: '#00b140' });
  assert.deepEqual(configs, { stream: { themeId: 4, bgMode: 'color', bgColor: '#00b140' } });
  configs = withChange(configs, STREAM_KEY, { bgMode: 'follow', bgColor: '#000000' });
  assert.deepEqual(configs, { stream: { themeId: 4 } });
  configs = withChange(configs, STREAM_KEY, { themeId: null });
  assert.deepEqual(configs, {});
});

test('stored fields of the wrong kind give way to the defaults', () => {
  const configs = {
    stream: { on: 'yes', themeId: 1.5, bgMode: 'image', bgColor: 'red', shows: 'info', extra: 1 },
    other: 'not an object',
  };
  assert.deepEqual(configFor(configs, STREAM_KEY), { ...DEFAULT_CONFIG, shows: 'info' });
  assert.deepEqual(configFor(configs, 'other'), DEFAULT_CONFIG);
  assert.deepEqual(configFor(null, STREAM_KEY), DEFAULT_CONFIG);
  assert.deepEqual(configFor({ s: { bgColor: '#ABCDEF' } }, 's').bgColor, '#000000');
});

test('the settings survive a save and load; unreadable ones load as none', () => {
  const map = useFakeStorage();
  saveConfigs(withChange({}, screenKey(tv), { on: true }));
  assert.equal(map.get('screens'), JSON.stringify({ 'TV|3200,0|1280x720': { on: true } }));
  assert.equal(configFor(loadConfigs(), screenKey(tv)).on, true);
  for (const text of ['[1,2]', 'nonsense', '"text"']) {
    map.set('screens', text);
    assert.deepEqual(loadConfigs(), {});
  }
});

test('which screens a start opens', () => {
  const on = (...keys) => keys.reduce((c, k) => withChange(c, k, { on: true }), {});
  const cases = [
    ['marked ones, monitors in list order then the stream',
      [primary, projector, tv], on(STREAM_KEY, screenKey(tv), screenKey(primary)),
      { keys: [screenKey(primary), screenKey(tv), STREAM_KEY], mark: null, coversControl: false }],
    ['only the stream marked', [primary], on(STREAM_KEY), { keys: [STREAM_KEY], mark: null, coversControl: false }],
    ['none marked on two monitors: the one that is not primary',
      [primary, projector], {}, { keys: [screenKey(projector)], mark: screenKey(projector), coversControl: false }],
    ['none marked, primary listed second', [projector, primary], {},
      { keys: [screenKey(projector)], mark: screenKey(projector), coversControl: false }],
    ['none marked on one monitor: that one, which the control window is on',
      [primary], {}, { keys: [screenKey(primary)], mark: screenKey(primary), coversControl: true }],
    ['all primary (mirrored): the first', [primary, { ...tv, primary: true }], {},
      { keys: [screenKey(primary)], mark: screenKey(primary), coversControl: true }],
    ['a marked monitor that is gone does not count', [primary], on(screenKey(tv)),
      { keys: [screenKey(primary)], mark: screenKey(primary), coversControl: true }],
    ['no monitors and nothing marked', [], {}, null],
    ['no list at all', null, {}, null],
  ];
  for (const [name, monitors, configs, expected] of cases) {
    assert.deepEqual(screensToStart(monitors, configs), expected, name);
  }
});

test('the output aspect: the first open monitor in list order, 16/9 for the stream alone, else unchanged', () => {
  const list = [primary, projector, tv];
  assert.equal(outputAspectOf(list, [STREAM_KEY]), 16 / 9);
  assert.equal(outputAspectOf(list, [screenKey(projector)]), 1.25);
  assert.equal(outputAspectOf(list, [STREAM_KEY, screenKey(tv), screenKey(projector)]), 1.25);
  assert.equal(outputAspectOf(list, []), null);
  // Its monitor gone from the list: nothing to go by but the stream window.
  assert.equal(outputAspectOf([primary], [screenKey(tv)]), null);
  assert.equal(outputAspectOf([primary], [screenKey(tv), STREAM_KEY]), 16 / 9);
});

test('monitors missing from a new list are named as their cards were', () => {
  const cases = [
    ['none went', [primary, projector], [projector, primary], ''],
    ['the second went', [primary, projector, tv], [primary, tv], 'Screen 2 (Projector) was disconnected.'],
    ['two went', [primary, projector, tv], [primary],
      'Screen 2 (Projector) was disconnected. Screen 3 (TV) was disconnected.'],
    ['one was moved: it has a new key, so its old place went', [primary, projector], [primary, { ...projector, x: 0, y: 1080 }],
      'Screen 2 (Projector) was disconnected.'],
    ['one came', [primary], [primary, projector], ''],
    ['no list before', null, [primary], ''],
  ];
  for (const [name, before, after, expected] of cases) assert.equal(disconnectedText(before, after), expected, name);
});

test('output labels are the stream window and out- with ASCII digits only', () => {
  const yes = ['out-stream', 'out-0', 'out-12', 'out-007'];
  const no = ['out-', 'out-a', 'OUT-1', 'out-stream2', 'out-1 ', 'main', 'id-0', 'out-١', '', null, 5];
  for (const label of yes) assert.equal(isOutputLabel(label), true, label);
  for (const label of no) assert.equal(isOutputLabel(label), false, String(label));
});
