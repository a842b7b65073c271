import { test } from 'node:test';
import assert from 'node:assert/strict';
import { exportLookup } from '../../web/js/shell/modules.js';
import { activateView, createView, routeTabActions } from '../../web/js/shell/views.js';
import { createShortcuts } from '../../web/js/shortcuts.js';

const press = (key) => ({
  key, target: { tagName: 'DIV' }, defaultPrevented: false, preventDefault() { this.defaultPrevented = true; },
});

test('a factory is looked up quietly when its module is not shipped, and logged once when the module lacks it', () => {
  const told = [];
  const use = exportLookup({ 'songs-view': { createSongsView: () => ({}) }, screens: { createScreen: () => ({}) }, bible: null },
    (message) => told.push(message));
  assert.equal(typeof use('songs-view', 'createSongsView'), 'function');
  assert.equal(use('bible', 'createBibleView'), null);
  assert.equal(use('theme-view', 'createThemeView'), null);
  assert.equal(use('screens', 'createScreens'), null);
  assert.equal(use('screens', 'createScreens'), null);
  assert.deepEqual(told, ['module js/screens has no export createScreens']);
});

test('createView passes the context, keeps the view as made, and logs a factory that fails or answers no view', () => {
  const told = [];
  const report = (error, source) => told.push([String(error?.message ?? error), source]);
  const context = { store: {}, root: 'region' };
  let seen = null;
  const view = { focus() {}, extra: 1 };
  assert.equal(createView('songs view', (ctx) => { seen = ctx; return view; }, context, report), view);
  assert.equal(seen, context);
  assert.equal(createView('bible view', null, context, report), null);
  assert.equal(createView('bible view', () => null, context, report), null);
  assert.deepEqual(told, []);
  assert.equal(createView('media view', () => { throw new Error('broken'); }, context, report), null);
  assert.equal(createView('events view', () => ({ activate() {} }), context, report), null);
  assert.deepEqual(told, [
    ['broken', 'media view'],
    ['events view answered no view (an object with focus())', 'events view'],
  ]);
});

test('activating a view runs activate(), or focus() when it has none', () => {
  const calls = [];
  activateView({ focus: () => calls.push('focus'), activate: () => calls.push('activate') });
  activateView({ focus: () => calls.push('focus only') });
  activateView(null);
  assert.deepEqual(calls, ['activate', 'focus only']);
});

test('tab actions reach only the view of the current tab; false or no handler leaves the key alone', () => {
  const registry = createShortcuts();
  const calls = [];
  const views = {
    songs: { focus() {}, actions: { 'slide.next': () => calls.push('songs next'), 'slide.jump': (e) => e.key === 'c' } },
    events: { focus() {}, actions: { 'slide.next': () => { calls.push('events next'); return false; } } },
    media: { focus() {} },
  };
  let tab = 'songs';
  routeTabActions(registry.on, () => views[tab]);
  assert.equal(registry.handle(press('ArrowRight')), 'slide.next');
  assert.equal(registry.handle(press('c')), 'slide.jump');
  assert.equal(registry.handle(press('d')), null);
  tab = 'events';
  assert.equal(registry.handle(press('ArrowRight')), null);
  assert.equal(registry.handle(press('c')), null);
  tab = 'media';
  assert.equal(registry.handle(press('ArrowRight')), null);
  tab = 'screens';
  assert.equal(registry.handle(press('ArrowLeft')), null);
  assert.deepEqual(calls, ['songs next', 'events next']);
});
