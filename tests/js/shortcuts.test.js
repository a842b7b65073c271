import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  createShortcuts, describeKey, matchingActions, isMacPlatform, isTextTarget, parseBinding,
} from '../../web/js/shortcuts.js';

// A key press as the registry sees it.
function press(key, { ctrl = false, meta = false, shift = false, alt = false, target = { tagName: 'DIV' }, composing = false, prevented = false } = {}) {
  return {
    key, ctrlKey: ctrl, metaKey: meta, shiftKey: shift, altKey: alt, target, isComposing: composing,
    defaultPrevented: prevented,
    prevented: false,
    preventDefault() { this.prevented = true; this.defaultPrevented = true; },
  };
}
const textField = { tagName: 'INPUT', type: 'text' };

test('bindings parse into key and modifiers', () => {
  assert.deepEqual(parseBinding('Mod+Shift+a'), { key: 'a', mod: true, shift: true, alt: false, global: true });
  assert.deepEqual(parseBinding('Alt+ArrowUp'), { key: 'ArrowUp', mod: false, shift: false, alt: true, global: false });
  assert.deepEqual(parseBinding('Mod+,'), { key: ',', mod: true, shift: false, alt: false, global: true });
});

test('presses match the table by key and exact modifiers, Mod being Ctrl off macOS and Command on it', () => {
  const linux = (event) => matchingActions(describeKey(event, false)).map((m) => m.action);
  const mac = (event) => matchingActions(describeKey(event, true)).map((m) => m.action);
  const cases = [
    [linux(press('b', { ctrl: true })), ['output.black']],
    [linux(press('B', { ctrl: true })), ['output.black']],
    [linux(press('b', { meta: true })), []],
    [mac(press('b', { meta: true })), ['output.black']],
    [mac(press('b', { ctrl: true })), []],
    [linux(press('C', { shift: true })), []],
    [linux(press('c')), ['slide.jump']],
    // Stanza hotkeys of any script, by the character typed; Shift that only
    // reaches a character counts, Shift that changes its case does not.
    [linux(press('\u00e4')), ['slide.jump']],
    [linux(press('\u0d15')), ['slide.jump']],
    [linux(press('\u0d15', { shift: true })), ['slide.jump']],
    [linux(press('@', { shift: true })), ['slide.jump']],
    [linux(press('7')), ['slide.jump']],
    [linux(press('\u00c4', { shift: true })), []],
    [linux(press('\u00c4')), ['slide.jump']],
    [linux(press('\u00e4', { alt: true })), []],
    [linux(press('\u00e4', { ctrl: true })), []],
    [linux(press(' ')), []],
    [linux(press('Enter')), []],
    [linux(press('T', { ctrl: true, shift: true })), ['timer.toggle']],
    [linux(press('t', { ctrl: true })), []],
    [linux(press('ArrowUp', { alt: true })), ['item.up']],
    [linux(press('ArrowRight')), ['slide.next']],
    [linux(press('2', { ctrl: true })), ['tab.songs']],
    [linux(press('Backspace', { ctrl: true })), ['output.clear']],
    [linux(press('Backspace')), ['item.delete']],
    [linux(press('Escape')), ['escape']],
  ];
  cases.forEach(([actual, expected], i) => assert.deepEqual(actual, expected, `case ${i}`));
  assert.equal(isMacPlatform('MacIntel'), true);
  assert.equal(isMacPlatform('iPad'), true);
  assert.equal(isMacPlatform('Linux x86_64'), false);
});

test('text fields: plain keys never fire, Mod keys and Escape still do', () => {
  const shortcuts = createShortcuts();
  const taken = [];
  for (const action of ['slide.jump', 'output.black', 'escape', 'item.delete']) {
    shortcuts.on(action, () => { taken.push(action); });
  }
  assert.equal(shortcuts.handle(press('c', { target: textField })), null);
  assert.equal(shortcuts.handle(press('Backspace', { target: { tagName: 'TEXTAREA' } })), null);
  assert.equal(shortcuts.handle(press('b', { ctrl: true, target: textField })), 'output.black');
  assert.equal(shortcuts.handle(press('Escape', { target: textField })), 'escape');
  assert.equal(shortcuts.handle(press('c', { target: { tagName: 'INPUT', type: 'checkbox' } })), 'slide.jump');
  assert.deepEqual(taken, ['output.black', 'escape', 'slide.jump']);
  assert.equal(isTextTarget({ tagName: 'DIV', isContentEditable: true }), true);
});

test('a plain key whose default a focused control already prevented is left alone; composing does nothing', () => {
  const shortcuts = createShortcuts();
  let calls = 0;
  shortcuts.on('slide.next', () => { calls++; });
  shortcuts.on('output.black', () => { calls++; });
  assert.equal(shortcuts.handle(press('PageDown', { prevented: true })), null);
  assert.equal(shortcuts.handle(press('b', { ctrl: true, composing: true })), null);
  assert.equal(calls, 0);
  const event = press('PageDown');
  assert.equal(shortcuts.handle(event), 'slide.next');
  assert.equal(event.prevented, true);
});

test('the most recent handler runs first; declining passes the key on, removal is exact', () => {
  const shortcuts = createShortcuts();
  const order = [];
  shortcuts.on('escape', () => { order.push('shell'); return false; });
  const offDialog = shortcuts.on('escape', () => { order.push('dialog'); });
  const offPopup = shortcuts.on('escape', () => { order.push('popup'); });

  shortcuts.handle(press('Escape'));
  offPopup();
  shortcuts.handle(press('Escape'));
  offDialog();
  const last = press('Escape');
  assert.equal(shortcuts.handle(last), null, 'every handler declined');
  assert.equal(last.prevented, false);
  assert.deepEqual(order, ['popup', 'dialog', 'shell']);
});

test('a key that every handler declines keeps its default action', () => {
  const shortcuts = createShortcuts();
  shortcuts.on('slide.next', () => false);
  const event = press('ArrowRight');
  assert.equal(shortcuts.handle(event), null);
  assert.equal(event.prevented, false, 'the key reaches the focused control');
});

test('with a dialog open only Escape works', () => {
  let dialog = true;
  const shortcuts = createShortcuts({ dialogOpen: () => dialog });
  const taken = [];
  shortcuts.on('tab.songs', () => { taken.push('tab'); });
  shortcuts.on('escape', () => { taken.push('escape'); });
  assert.equal(shortcuts.handle(press('2', { ctrl: true })), null);
  assert.equal(shortcuts.handle(press('Escape')), 'escape');
  dialog = false;
  assert.equal(shortcuts.handle(press('2', { ctrl: true })), 'tab.songs');
  assert.deepEqual(taken, ['escape', 'tab']);
});
