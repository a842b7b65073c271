// The layer operations of the theme editor on a working copy of a theme: the
// list order, new ids, adding, moving, grouping, duplicating and removing. Each
// changes the theme in place and answers what the editor selects next, or an
// `error` (the back end's own text) and leaves the theme as it was. Pure.
import { blankLayer } from './theme-model.js';

export const MAX_LAYERS = 60;
export const MAX_CHILDREN = 8;
export const TOO_MANY_LAYERS = 'A theme can have at most 60 layers.';
export const GROUP_FULL = 'A group can hold at most 8 layers.';

export const TEXT_KINDS = new Set(['lyrics', 'translit', 'reference', 'title', 'next', 'clock', 'timer', 'text']);

const FREE = { fill_mode: 'none', size_mode: 'auto' };
const STARTS = {
  group: { x: 10, y: 10, w: 60, h: 40, ...FREE },
  lyrics: { x: 5, y: 8, w: 90, h: 50, ...FREE },
  translit: { x: 5, y: 60, w: 90, h: 16, ...FREE, scale: 62, opacity: 80 },
  reference: { x: 5, y: 80, w: 90, h: 10, ...FREE, scale: 50, opacity: 85 },
  title: { x: 28, y: 3, w: 44, h: 8, fill_mode: 'none', size: 3.5, weight: 500, align: 'center' },
  next: { x: 3, y: 72, w: 94, h: 24, fill_mode: 'none', size: 4, weight: 400, text: 'Next', align: 'left', valign: 'top' },
  clock: { x: 78, y: 3, w: 19, h: 8, fill_mode: 'none', size: 5, weight: 700, align: 'right' },
  timer: { x: 3, y: 3, w: 20, h: 8, fill_mode: 'none', size: 5, weight: 700, align: 'left' },
  text: { x: 30, y: 4, w: 40, h: 10, fill_mode: 'none', text: 'Your text', size: 5, weight: 700, align: 'center' },
  image: { x: 3, y: 3, w: 16, h: 16, fill_mode: 'none' },
};
const SHAPE_STARTS = {
  rectangle: { x: 30, y: 40, w: 40, h: 20 },
  ellipse: { x: 35, y: 35, w: 30, h: 30 },
  triangle: { x: 35, y: 30, w: 30, h: 40 },
  line: { x: 20, y: 49, w: 60, h: 2, fill: '#ffffff', border_width: 6 },
  arrow: { x: 20, y: 46, w: 40, h: 8, fill: '#ffffff', border_width: 6 },
};

const round = (v) => Math.round(v * 100) / 100;
const copy = (value) => JSON.parse(JSON.stringify(value));

/** A new layer of the kind (or of the shape, for kind "shape") with its starting values. */
export function startingLayer(id, kind, extra = {}) {
  if (kind === 'shape' || SHAPE_STARTS[kind]) {
    const shape = kind === 'shape' ? extra.shape ?? 'rectangle' : kind;
    return blankLayer(id, 'shape', { shape, ...SHAPE_STARTS[shape], ...extra });
  }
  return blankLayer(id, kind, { ...STARTS[kind], ...extra });
}

/** Every layer, groups' members included, in stored order. */
export function allLayers(theme) {
  const out = [];
  for (const layer of theme.layers) {
    out.push(layer);
    for (const child of layer.children ?? []) out.push(child);
  }
  return out;
}

/** Where the layer of the id is: the layer, its group (null at top level), its list and index. */
export function findLayer(theme, id) {
  for (let index = 0; index < theme.layers.length; index++) {
    const layer = theme.layers[index];
    if (layer.id === id) return { layer, parent: null, list: theme.layers, index };
    const children = layer.children ?? [];
    const at = children.findIndex((child) => child.id === id);
    if (at >= 0) return { layer: children[at], parent: layer, list: children, index: at };
  }
  return null;
}

/** "l" and the smallest positive number no layer uses. */
export function newLayerId(theme, taken = new Set()) {
  const used = new Set([...allLayers(theme).map((l) => l.id), ...taken]);
  let n = 1;
  while (used.has(`l${n}`)) n++;
  return `l${n}`;
}

/** The rows of the layers list: top level front first, each group followed by its members unless folded. */
export function listRows(theme, collapsed = new Set()) {
  const rows = [];
  for (let i = theme.layers.length - 1; i >= 0; i--) {
    const layer = theme.layers[i];
    rows.push({ layer, parent: null });
    if (layer.kind === 'group' && !collapsed.has(layer.id)) {
      for (const child of layer.children) rows.push({ layer: child, parent: layer });
    }
  }
  return rows;
}

/** The first layer of the list (the front one), or null. */
export const firstLayerId = (theme) => theme.layers[theme.layers.length - 1]?.id ?? null;

function takeGroupBox(layer, group) {
  Object.assign(layer, { x: group.x, y: group.y, w: group.w, h: group.h, size_mode: 'auto' });
}

/** The rectangle around the layers. */
export function boxOf(layers) {
  const left = Math.min(...layers.map((l) => l.x));
  const top = Math.min(...layers.map((l) => l.y));
  const right = Math.max(...layers.map((l) => l.x + l.w));
  const bottom = Math.max(...layers.map((l) => l.y + l.h));
  return { x: round(left), y: round(top), w: round(right - left), h: round(bottom - top) };
}

export function insertLayer(theme, kind, selectedId = null, extra = {}) {
  if (allLayers(theme).length >= MAX_LAYERS) return { error: TOO_MANY_LAYERS };
  const layer = startingLayer(newLayerId(theme), kind, extra);
  const at = selectedId == null ? null : findLayer(theme, selectedId);
  const group = at ? (at.layer.kind === 'group' ? at.layer : at.parent) : null;
  if (group && TEXT_KINDS.has(layer.kind)) {
    if (group.children.length >= MAX_CHILDREN) return { error: GROUP_FULL };
    layer.scale = { translit: 62, reference: 50 }[layer.kind] ?? 100;
    if (at.layer === group) group.children.push(layer);
    else group.children.splice(at.index + 1, 0, layer);
    return { id: layer.id, unfold: group.id };
  }
  theme.layers.push(layer);
  return { id: layer.id };
}

/**
 * Moves the layers (ids in list order) beside the target row: `where` is
 * "above" or "below" that row, or "start" or "end" of the group of that row.
 */
export function moveLayers(theme, ids, targetId, where) {
  const target = findLayer(theme, targetId);
  if (!target) return { error: null };
  const intoGroup = where === 'start' || where === 'end' ? target.layer : target.parent;
  const chosen = new Set(ids);
  const movers = ids.map((id) => findLayer(theme, id)).filter((at) => at
    && at.layer.id !== targetId
    && at.layer !== intoGroup
    && !(intoGroup && at.layer.kind === 'group')
    && !(at.parent && chosen.has(at.parent.id)));
  if (movers.length === 0) return { error: null };
  if (intoGroup) {
    const staying = intoGroup.children.filter((child) => !movers.some((m) => m.layer === child)).length;
    if (staying + movers.length > MAX_CHILDREN) return { error: GROUP_FULL };
  }
  for (const m of movers) {
    m.list.splice(m.list.indexOf(m.layer), 1);
    if (m.parent && !intoGroup) takeGroupBox(m.layer, m.parent);
  }
  const layers = movers.map((m) => m.layer);
  if (where === 'start') intoGroup.children.unshift(...layers);
  else if (where === 'end') intoGroup.children.push(...layers);
  else if (intoGroup) {
    const index = intoGroup.children.indexOf(target.layer);
    intoGroup.children.splice(where === 'below' ? index + 1 : index, 0, ...layers);
  } else {
    // The top level is listed front first, the reverse of the stored order.
    const index = theme.layers.indexOf(target.layer);
    theme.layers.splice(where === 'above' ? index + 1 : index, 0, ...layers.reverse());
    layers.reverse();
  }
  return { picks: layers.map((l) => l.id), unfold: intoGroup?.id ?? null };
}

/** One step up (−1) or down (+1) the list. */
export function stepLayer(theme, id, step) {
  const at = findLayer(theme, id);
  if (!at) return false;
  const other = at.parent ? at.index + step : at.index - step;
  if (other < 0 || other >= at.list.length) return false;
  [at.list[at.index], at.list[other]] = [at.list[other], at.list[at.index]];
  return true;
}

const spread = (values) => (values.length ? Math.max(...values) - Math.min(...values) : 0);

export function groupLayer(theme, picks) {
  const chosen = theme.layers.filter((l) => picks.includes(l.id) && l.kind !== 'group');
  if (chosen.length === 0) return { error: null };
  if (allLayers(theme).length >= MAX_LAYERS) return { error: TOO_MANY_LAYERS };
  if (chosen.length > MAX_CHILDREN) return { error: GROUP_FULL };
  const texts = chosen.filter((l) => TEXT_KINDS.has(l.kind));
  const others = chosen.filter((l) => !TEXT_KINDS.has(l.kind));
  const direction = spread(texts.map((l) => l.x)) > spread(texts.map((l) => l.y)) ? 'row' : 'column';
  texts.sort((a, b) => a.y - b.y || a.x - b.x);
  const group = startingLayer(newLayerId(theme), 'group', { ...boxOf(chosen), direction, children: [...texts, ...others] });
  const place = Math.max(...chosen.map((l) => theme.layers.indexOf(l)));
  theme.layers[place] = group;
  theme.layers = theme.layers.filter((l) => !chosen.includes(l));
  return { id: group.id };
}

export function ungroupLayer(theme, picks) {
  const moved = [];
  for (const id of picks) {
    const at = findLayer(theme, id);
    if (!at) continue;
    if (at.parent) {
      at.list.splice(at.index, 1);
      takeGroupBox(at.layer, at.parent);
      theme.layers.splice(theme.layers.indexOf(at.parent) + 1, 0, at.layer);
      moved.push(at.layer.id);
    } else if (at.layer.kind === 'group') {
      const members = at.layer.children;
      for (const member of members) takeGroupBox(member, at.layer);
      theme.layers.splice(at.index, 1, ...members);
      moved.push(...members.map((m) => m.id));
    }
  }
  return { picks: moved };
}

/** A box behind the text of the group. */
export function addBackground(theme, groupId) {
  const group = findLayer(theme, groupId)?.layer;
  if (!group || group.kind !== 'group') return { error: null };
  if (group.children.length >= MAX_CHILDREN) return { error: GROUP_FULL };
  if (allLayers(theme).length >= MAX_LAYERS) return { error: TOO_MANY_LAYERS };
  const box = startingLayer(newLayerId(theme), 'rectangle', { name: 'Box', fill: '#000000', fill_opacity: 55, radius: 24 });
  group.children.push(box);
  return { id: box.id };
}

/** Into the group of the id, or out of its group with null. */
export function moveToGroup(theme, id, groupId) {
  const at = findLayer(theme, id);
  if (!at) return { error: null };
  if (groupId == null) {
    if (!at.parent) return {};
    at.list.splice(at.index, 1);
    takeGroupBox(at.layer, at.parent);
    theme.layers.splice(theme.layers.indexOf(at.parent) + 1, 0, at.layer);
    return {};
  }
  const group = findLayer(theme, groupId)?.layer;
  if (!group || group.kind !== 'group' || group === at.parent || at.layer.kind === 'group') return { error: null };
  if (group.children.length >= MAX_CHILDREN) return { error: GROUP_FULL };
  at.list.splice(at.index, 1);
  group.children.push(at.layer);
  return {};
}

/** Removes the layers (a group's members with it); answers the layer to select next. */
export function removeLayers(theme, ids) {
  const parents = ids.map((id) => findLayer(theme, id)?.parent).filter(Boolean);
  for (const id of ids) {
    const at = findLayer(theme, id);
    if (at) at.list.splice(at.index, 1);
  }
  const parent = parents.find((group) => findLayer(theme, group.id));
  return { id: parent ? parent.id : firstLayerId(theme) };
}

export function duplicateLayers(theme, ids) {
  const chosen = new Set(ids);
  const targets = ids.map((id) => findLayer(theme, id)).filter((at) => at && !(at.parent && chosen.has(at.parent.id)));
  const needed = targets.reduce((n, at) => n + 1 + (at.layer.children?.length ?? 0), 0);
  if (allLayers(theme).length + needed > MAX_LAYERS) return { error: TOO_MANY_LAYERS };
  const picks = [];
  let error = null;
  const taken = new Set();
  const fresh = () => {
    const id = newLayerId(theme, taken);
    taken.add(id);
    return id;
  };
  for (const at of targets) {
    if (at.parent && at.parent.children.length >= MAX_CHILDREN) {
      error = GROUP_FULL;
      continue;
    }
    const layer = copy(at.layer);
    layer.id = fresh();
    for (const child of layer.children ?? []) child.id = fresh();
    if (!at.parent) {
      layer.x = round(Math.min(layer.x + 2, 100 - layer.w));
      layer.y = round(Math.min(layer.y + 2, 100 - layer.h));
    }
    at.list.splice(at.list.indexOf(at.layer) + 1, 0, layer);
    picks.push(layer.id);
  }
  return { picks, error };
}
