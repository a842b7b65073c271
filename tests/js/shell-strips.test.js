import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createEventsBackgroundHolder } from '../../web/js/shell/strips.js';

test('before the events view exists the holder describes nothing chosen and ignores changes', () => {
  const holder = createEventsBackgroundHolder(() => '#fafafa');
  assert.deepEqual(holder.background.describe(), { color: '#000000', image: null, label: 'Select an item', disabled: true });
  assert.equal(holder.itemText.get(), '#fafafa');
  assert.equal(holder.itemText.disabled(), true);
  assert.equal(holder.itemText.canReset(), false);
  assert.equal(holder.theme.get(), null);
  assert.equal(holder.theme.disabled(), true);
  assert.equal(holder.itemTransition.get(), null);
  assert.equal(holder.itemTransition.disabled(), true);
  assert.doesNotThrow(() => {
    holder.background.open();
    holder.itemText.set('#000000');
    holder.theme.set(3);
    holder.itemTransition.set('fade');
  });
});

test('once attached it forwards to the view\'s target and relays its changes to every listener', () => {
  const calls = [];
  const target = {
    describe: () => ({ color: '#123456', image: null, label: 'Colour #123456', disabled: false }),
    open: () => calls.push('open'),
    getText: () => '#ffe066', setText: (hex) => calls.push(['text', hex]), textDisabled: () => false, canResetText: () => true,
    getTheme: () => 4, setTheme: (id) => calls.push(['theme', id]), themeDisabled: () => false,
    getTransition: () => 'zoom', setTransition: (name) => calls.push(['transition', name]), transitionDisabled: () => false,
  };
  const holder = createEventsBackgroundHolder(() => null);
  let heard = 0;
  holder.background.onChange(() => heard++);
  holder.background.onChange(() => heard++);
  holder.attach(target);
  assert.equal(heard, 2, 'called once at once');
  target.onChange();
  assert.equal(heard, 4);
  assert.equal(holder.background.describe().label, 'Colour #123456');
  holder.background.open();
  holder.itemText.set('#111111');
  holder.itemText.reset();
  holder.theme.set(null);
  holder.itemTransition.set('slide');
  assert.deepEqual(calls, ['open', ['text', '#111111'], ['text', null], ['theme', null], ['transition', 'slide']]);
  assert.deepEqual([holder.itemText.get(), holder.theme.get(), holder.itemTransition.get(), holder.itemText.canReset()],
    ['#ffe066', 4, 'zoom', true]);
});
