import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHistory, createSaveChain } from '../../web/js/theme-history.js';
import {
  alignLayers, cutToCodePoints, fillLine, fixedSizePixels, positionError, readNumber, setShape,
} from '../../web/js/theme-fields.js';
import { blankLayer } from '../../web/js/theme-model.js';

test('undo and redo walk the snapshots; a new edit drops the ones after', () => {
  const h = createHistory();
  h.reset('a');
  assert.equal(h.canUndo(), false);
  assert.equal(h.push('a'), false, 'an unchanged snapshot adds nothing');
  h.push('b');
  h.push('c');
  assert.equal(h.undo(), 'b');
  assert.equal(h.undo(), 'a');
  assert.equal(h.undo(), null);
  assert.equal(h.redo(), 'b');
  h.push('d');
  assert.equal(h.canRedo(), false);
  assert.equal(h.undo(), 'b');
});

test('after 101 edits undo goes back 99 times at most', () => {
  const h = createHistory();
  h.reset('0');
  for (let i = 1; i <= 101; i++) h.push(String(i));
  let steps = 0;
  while (h.undo() !== null) steps++;
  assert.equal(steps, 99);
});

function fakeTimers() {
  let next = 1;
  const pending = new Map();
  return {
    setTimeout: (fn) => { pending.set(next, fn); return next++; },
    clearTimeout: (id) => pending.delete(id),
    fire() {
      const fns = [...pending.values()];
      pending.clear();
      fns.forEach((fn) => fn());
    },
    get count() { return pending.size; },
  };
}

test('ten quick edits send one save; a flush sends it at once; a cancel sends nothing', async () => {
  const timers = fakeTimers();
  const sent = [];
  let value = 0;
  const chain = createSaveChain({ take: () => value, save: async (v) => { sent.push(v); }, timers });
  for (let i = 1; i <= 10; i++) {
    value = i;
    chain.schedule();
  }
  assert.equal(timers.count, 1);
  timers.fire();
  await chain.idle();
  assert.deepEqual(sent, [10]);

  value = 11;
  chain.schedule();
  await chain.flush();
  assert.deepEqual(sent, [10, 11]);
  await chain.flush();
  assert.deepEqual(sent, [10, 11], 'nothing pending, nothing sent');

  value = 12;
  chain.schedule();
  chain.cancel();
  timers.fire();
  await chain.idle();
  assert.deepEqual(sent, [10, 11]);
});

test('saves run one after another, and a failed one does not stop the next', async () => {
  const timers = fakeTimers();
  const log = [];
  let release;
  const first = new Promise((resolve) => { release = resolve; });
  let value = 'a';
  const chain = createSaveChain({
    take: () => value,
    save: async (v) => {
      log.push(`start ${v}`);
      if (v === 'a') await first;
      if (v === 'b') throw new Error('refused');
      log.push(`end ${v}`);
    },
    timers,
  });
  chain.schedule();
  chain.flush();
  value = 'b';
  chain.schedule();
  chain.flush();
  value = 'c';
  chain.schedule();
  const last = chain.flush();
  await Promise.resolve();
  assert.deepEqual(log, ['start a']);
  release();
  await last;
  assert.deepEqual(log, ['start a', 'end a', 'start b', 'start c', 'end c']);
});

test('typed numbers go on the step and into the range; text keeps the stored value', () => {
  const cases = [
    ['33.33', { min: 0, max: 100, step: 0.5 }, 33.5],
    ['250', { min: 0, max: 100, step: 5 }, 100],
    ['-3', { min: 0.5, max: 100, step: 0.5 }, 0.5],
    ['1,25', { min: 1, max: 2.5, step: 0.05 }, 1.25],
    ['abc', { min: 0, max: 100, step: 1 }, null],
    ['', { min: 0, max: 100, step: 1 }, null],
  ];
  for (const [text, range, want] of cases) assert.equal(readNumber(text, range), want, text);
});

test('a rectangle past the screen edge gets the back end message; cuts never split a character', () => {
  assert.equal(positionError({ x: 60, y: 0, w: 40, h: 100 }), null);
  assert.equal(positionError({ x: 60.5, y: 0, w: 40, h: 10 }), 'A layer must stay inside the screen.');
  assert.equal(positionError({ x: 0, y: 95, w: 10, h: 6 }), 'A layer must stay inside the screen.');
  assert.equal(cutToCodePoints('ab😀cd', 3), 'ab😀');
  assert.equal(cutToCodePoints('😀'.repeat(40), 40), '😀'.repeat(40));
  assert.equal(Array.from(cutToCodePoints('😀'.repeat(41), 40)).length, 40);
});

test('aligning picked layers to each other; one layer does not move', () => {
  const layers = () => [{ x: 10, y: 5, w: 20, h: 10 }, { x: 40, y: 20, w: 30, h: 20 }, { x: 25, y: 60, w: 10, h: 5 }];
  const cases = [
    ['left', (l) => l.x, [10, 10, 10]],
    ['right', (l) => l.x + l.w, [70, 70, 70]],
    ['centre', (l) => l.x + l.w / 2, [40, 40, 40]],
    ['top', (l) => l.y, [5, 5, 5]],
    ['bottom', (l) => l.y + l.h, [65, 65, 65]],
    ['middle', (l) => l.y + l.h / 2, [35, 35, 35]],
  ];
  for (const [how, edge, want] of cases) {
    const list = layers();
    assert.equal(alignLayers(list, how), true);
    assert.deepEqual(list.map(edge), want, how);
  }
  const one = [{ x: 10, y: 5, w: 20, h: 10 }];
  assert.equal(alignLayers(one, 'right'), false);
  assert.equal(one[0].x, 10);
});

test('a shape switched to a line or an arrow gets a stroke of at least 4 and a fill', () => {
  const cases = [
    // from, to shape, border width before, fill before -> border width, fill after
    ['rectangle', 'line', 0, 'none', 4, 'solid'],
    ['ellipse', 'arrow', 9, 'gradient', 9, 'gradient'],
    ['line', 'rectangle', 2, 'none', 2, 'none'],
    ['rectangle', 'triangle', 0, 'solid', 0, 'solid'],
  ];
  for (const [from, to, width, fill, wantWidth, wantFill] of cases) {
    const layer = blankLayer('l1', 'shape', { shape: from, border_width: width, fill_mode: fill });
    setShape(layer, to);
    assert.deepEqual([layer.shape, layer.border_width, layer.fill_mode], [to, wantWidth, wantFill], `${from} -> ${to}`);
  }
  const stored = blankLayer('l2', 'shape', { shape: 'arrow', fill_mode: 'none' });
  assert.equal(fillLine(stored), true, 'a stored arrow without fill is given one when opened');
  assert.equal(stored.fill_mode, 'solid');
  assert.equal(fillLine(blankLayer('l3', 'shape', { fill_mode: 'none' })), false, 'a rectangle may have no fill');
  assert.equal(fillLine(blankLayer('l4', 'text', { fill_mode: 'none' })), false);
});

test('a fixed text size in pixels on 1080p and 720p screens', () => {
  assert.deepEqual(fixedSizePixels(5), [54, 36]);
  assert.deepEqual(fixedSizePixels(3.5), [38, 25]);
});
