import { test } from 'node:test';
import assert from 'node:assert/strict';
import { blankLayer } from '../../web/js/theme-model.js';
import {
  GROUP_FULL, TOO_MANY_LAYERS, addBackground, allLayers, duplicateLayers, findLayer, groupLayer, insertLayer,
  listRows, moveLayers, moveToGroup, newLayerId, removeLayers, startingLayer, stepLayer, ungroupLayer,
} from '../../web/js/theme-layers.js';

const L = (id, kind, extra = {}) => blankLayer(id, kind, extra);
// Stored bottom to top: a picture at the back, a group of lyrics and reference, a title in front.
function sample() {
  return {
    layers: [
      L('l1', 'image', { x: 0, y: 0, w: 10, h: 10 }),
      L('g1', 'group', { x: 5, y: 4, w: 90, h: 60, children: [L('l2', 'lyrics'), L('l3', 'reference')] }),
      L('l4', 'title', { x: 28, y: 3, w: 44, h: 8 }),
    ],
  };
}
const order = (theme) => listRows(theme).map((r) => r.layer.id);
const ids = (list) => list.map((l) => l.id);
const full = (n) => L('gf', 'group', { children: Array.from({ length: n }, (_, i) => L(`m${i + 1}`, 'text')) });

test('the list shows the front layer first, members after their group, folded groups without them', () => {
  const theme = sample();
  assert.deepEqual(order(theme), ['l4', 'g1', 'l2', 'l3', 'l1']);
  assert.deepEqual(listRows(theme, new Set(['g1'])).map((r) => r.layer.id), ['l4', 'g1', 'l1']);
  assert.equal(newLayerId(theme), 'l5');
  assert.equal(newLayerId({ layers: [L('l2', 'text')] }), 'l1');
});

test('moving layers in the list', () => {
  const cases = [
    {
      name: 'a member dropped on the upper half of a top-level row goes in front of it, with the group rectangle',
      ids: ['l2'], target: 'l1', where: 'above',
      check(theme) {
        assert.deepEqual(ids(theme.layers), ['l1', 'l2', 'g1', 'l4']);
        const moved = findLayer(theme, 'l2').layer;
        assert.deepEqual([moved.x, moved.y, moved.w, moved.h, moved.size_mode], [5, 4, 90, 60, 'auto']);
      },
    },
    {
      name: 'two top-level layers dropped below another keep their listed order',
      ids: ['l4', 'l1'], target: 'g1', where: 'below',
      check: (theme) => assert.deepEqual(order(theme).filter((id) => !['l2', 'l3'].includes(id)), ['g1', 'l4', 'l1']),
    },
    {
      name: 'into a group at its end; groups are never put in a group',
      ids: ['l4', 'g1'], target: 'g1', where: 'end',
      check: (theme) => assert.deepEqual(ids(findLayer(theme, 'g1').layer.children), ['l2', 'l3', 'l4']),
    },
    {
      name: 'at the start of a group',
      ids: ['l1'], target: 'g1', where: 'start',
      check: (theme) => assert.deepEqual(ids(findLayer(theme, 'g1').layer.children), ['l1', 'l2', 'l3']),
    },
    {
      name: 'below a member, in the group',
      ids: ['l4'], target: 'l2', where: 'below',
      check: (theme) => assert.deepEqual(ids(findLayer(theme, 'g1').layer.children), ['l2', 'l4', 'l3']),
    },
    {
      name: 'the row dropped beside does not move',
      ids: ['l1'], target: 'l1', where: 'above', error: null,
    },
  ];
  for (const c of cases) {
    const theme = sample();
    const before = JSON.stringify(theme);
    const out = moveLayers(theme, c.ids, c.target, c.where);
    if ('error' in c) {
      assert.equal(out.error, c.error, c.name);
      assert.equal(JSON.stringify(theme), before, c.name);
    } else {
      assert.deepEqual(out.picks, c.ids.filter((id) => id !== 'g1'), c.name);
      c.check(theme);
    }
  }
  const crowded = { layers: [full(8), L('l9', 'text')] };
  assert.deepEqual(moveLayers(crowded, ['l9'], 'gf', 'end'), { error: GROUP_FULL });
});

test('one step up or down the list, and nothing at the ends', () => {
  const theme = sample();
  assert.equal(stepLayer(theme, 'l4', -1), false);
  assert.equal(stepLayer(theme, 'l1', -1), true);
  assert.deepEqual(ids(theme.layers), ['g1', 'l1', 'l4']);
  assert.equal(stepLayer(theme, 'l2', 1), true);
  assert.deepEqual(ids(findLayer(theme, 'g1').layer.children), ['l3', 'l2']);
  assert.equal(stepLayer(theme, 'l2', 1), false);
});

test('adding a layer: starting values, into the selected group, and the limits', () => {
  const theme = sample();
  const added = insertLayer(theme, 'translit', 'l2');
  assert.equal(added.id, 'l5');
  assert.deepEqual(ids(findLayer(theme, 'g1').layer.children), ['l2', 'l5', 'l3']);
  assert.equal(findLayer(theme, 'l5').layer.scale, 62);
  insertLayer(theme, 'text', 'g1');
  assert.equal(findLayer(theme, 'g1').layer.children.at(-1).id, 'l6');
  const shape = insertLayer(theme, 'line', 'g1');
  assert.deepEqual(ids(theme.layers).at(-1), shape.id, 'a shape goes to the top level');
  const line = findLayer(theme, shape.id).layer;
  assert.deepEqual([line.kind, line.shape, line.border_width, line.fill], ['shape', 'line', 6, '#ffffff']);
  assert.deepEqual(startingLayer('l1', 'next').text, 'Next');

  assert.deepEqual(insertLayer({ layers: [full(8)] }, 'lyrics', 'm1'), { error: GROUP_FULL });
  const many = { layers: Array.from({ length: 60 }, (_, i) => L(`l${i + 1}`, 'text')) };
  assert.deepEqual(insertLayer(many, 'text'), { error: TOO_MANY_LAYERS });
});

test('grouping orders the text layers by position and puts pictures and shapes behind', () => {
  const theme = {
    layers: [
      L('l1', 'image', { x: 3, y: 3, w: 16, h: 16 }),
      L('l2', 'title', { x: 28, y: 3, w: 44, h: 8 }),
      L('l3', 'lyrics', { x: 28, y: 8, w: 44, h: 50 }),
      L('l4', 'clock'),
    ],
  };
  const { id } = groupLayer(theme, ['l1', 'l2', 'l3']);
  const group = findLayer(theme, id).layer;
  assert.equal(group.direction, 'column');
  assert.deepEqual(ids(group.children), ['l2', 'l3', 'l1']);
  assert.deepEqual([group.x, group.y, group.w, group.h], [3, 3, 69, 55]);
  assert.deepEqual(ids(theme.layers), [id, 'l4'], 'the group takes the place of the front-most');

  const row = { layers: [L('l1', 'text', { x: 5, y: 40 }), L('l2', 'text', { x: 60, y: 42 })] };
  assert.equal(findLayer(row, groupLayer(row, ['l1', 'l2']).id).layer.direction, 'row');
  assert.deepEqual(groupLayer(sample(), ['g1']), { error: null }, 'groups are not grouped');
  const nine = { layers: Array.from({ length: 9 }, (_, i) => L(`l${i + 1}`, 'text')) };
  assert.deepEqual(groupLayer(nine, ids(nine.layers)), { error: GROUP_FULL });
});

test('ungrouping a group or a member puts them in its place with its rectangle', () => {
  const theme = sample();
  assert.deepEqual(ungroupLayer(theme, ['l3']).picks, ['l3']);
  assert.deepEqual(ids(theme.layers), ['l1', 'g1', 'l3', 'l4']);
  assert.deepEqual(ungroupLayer(theme, ['g1']).picks, ['l2']);
  assert.deepEqual(ids(theme.layers), ['l1', 'l2', 'l3', 'l4']);
  assert.deepEqual([theme.layers[1].x, theme.layers[1].h, theme.layers[1].size_mode], [5, 60, 'auto']);
});

test('a box goes behind the text of a group; moving into and out of a group', () => {
  const theme = sample();
  const { id } = addBackground(theme, 'g1');
  const box = findLayer(theme, id).layer;
  assert.deepEqual([box.name, box.shape, box.fill, box.fill_opacity, box.radius], ['Box', 'rectangle', '#000000', 55, 24]);
  assert.equal(findLayer(theme, 'g1').layer.children.at(-1).id, id);
  assert.deepEqual(addBackground({ layers: [full(8)] }, 'gf'), { error: GROUP_FULL });

  assert.deepEqual(moveToGroup(theme, 'l4', 'g1'), {});
  assert.equal(findLayer(theme, 'l4').parent.id, 'g1');
  moveToGroup(theme, 'l2', null);
  assert.deepEqual(ids(theme.layers), ['l1', 'g1', 'l2']);
  assert.equal(findLayer(theme, 'l2').layer.w, 90);
  assert.deepEqual(moveToGroup({ layers: [full(8), L('l9', 'text')] }, 'l9', 'gf'), { error: GROUP_FULL });
});

test('removing selects the group that is left, else the front layer', () => {
  const theme = sample();
  assert.deepEqual(removeLayers(theme, ['l2']), { id: 'g1' });
  assert.deepEqual(removeLayers(theme, ['g1']), { id: 'l4' });
  assert.deepEqual(allLayers(theme).map((l) => l.id), ['l1', 'l4'], 'a group goes with its members');
});

test('duplicating: new ids for members, an offset that stays on screen, and the limits', () => {
  const theme = { layers: [L('l1', 'text', { x: 95, w: 4, y: 10, h: 10 }), L('g1', 'group', { children: [L('l2', 'text')] })] };
  const out = duplicateLayers(theme, ['l1', 'g1']);
  assert.deepEqual(out.picks, ['l3', 'l4']);
  assert.deepEqual(ids(theme.layers), ['l1', 'l3', 'g1', 'l4']);
  assert.deepEqual([theme.layers[1].x, theme.layers[1].y], [96, 12]);
  assert.deepEqual(ids(theme.layers[3].children), ['l5']);
  const crowded = { layers: [full(8)] };
  assert.deepEqual(duplicateLayers(crowded, ['m1']), { picks: [], error: GROUP_FULL });
  const many = { layers: Array.from({ length: 58 }, (_, i) => L(`l${i + 1}`, 'text')).concat(L('g1', 'group', { children: [L('l59', 'text')] })) };
  assert.deepEqual(duplicateLayers(many, ['g1']), { error: TOO_MANY_LAYERS });
});
