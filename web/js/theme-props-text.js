// The properties of text layers and groups: Position, Style, Layout, Content.
import { FG_PRESETS } from './components/color-control.js';
import { button } from './components/form.js';
import { settingRow } from './components/setting-row.js';
import { fixedSizePixels } from './theme-fields.js';
import { hint, section } from './theme-props-fields.js';

export const WEIGHTS = [{ value: 400, label: 'Regular' }, { value: 500, label: 'Medium' }, { value: 700, label: 'Bold' }];
export const ALIGNS = [{ value: 'left', label: 'Left' }, { value: 'center', label: 'Centre' }, { value: 'right', label: 'Right' }];
export const SHADOWS = [{ value: 'none', label: 'None' }, { value: 'soft', label: 'Soft' }, { value: 'strong', label: 'Strong' }];
const VERTICALS = [{ value: 'top', label: 'Top' }, { value: 'middle', label: 'Middle' }, { value: 'bottom', label: 'Bottom' }];
const SPACINGS = [{ value: 1.2, label: 'Tight' }, { value: 1.5, label: 'Normal' }, { value: 1.75, label: 'Loose' }, { value: 2, label: 'Very loose' }];
const WHEN_EMPTY = [{ value: true, label: 'Take no space' }, { value: false, label: 'Keep the space and box' }];
const GROUP_ADDS = [
  ['lyrics', 'Lyrics / verses'], ['translit', 'Transliteration'], ['reference', 'Reference'], ['title', 'Title'], ['text', 'Text'],
];
const r2 = (v) => Math.round(v * 100) / 100;

const CONTENT_HINTS = {
  translit: 'The Latin transliteration of the song, when it is switched on.',
  reference: 'The verse reference, such as John 3:16.',
  title: 'Shows the name of the current song or passage, or the event.',
  next: 'Shows the text of the next slide, so performers see what is coming.',
  clock: 'Shows the current time on this screen.',
  timer: 'Shows the service timer. Start, pause and reset it in the right pane.',
};

export function positionRows(f, l, layer) {
  const rows = [['Left', 'x', [0, 100, 0.5]], ['Top', 'y', [0, 100, 0.5]], ['Width', 'w', [0.5, 100, 0.5]], ['Height', 'h', [0.5, 100, 0.5]]]
    .map(([label, key, range]) => f.num(label, key, range, '%', layer));
  rows.push(f.patches('Align', [
    ['Left', { x: 0 }], ['Centre', (o) => ({ x: r2((100 - o.w) / 2) })], ['Right', (o) => ({ x: r2(100 - o.w) })],
    ['Top', { y: 0 }], ['Middle', (o) => ({ y: r2((100 - o.h) / 2) })], ['Bottom', (o) => ({ y: r2(100 - o.h) })],
    ['Fill screen', { x: 0, y: 0, w: 100, h: 100 }],
  ], layer));
  if (l.kind === 'image' || l.kind === 'shape') rows.push(f.num('Rotate', 'rotation', [-180, 180, 5], '°', layer));
  return rows;
}

function sizeRows(f, l, parent, layer) {
  if (parent) return [f.num('Size', 'scale', [20, 200, 2], '% of the group', layer)];
  const rows = [f.choice('Size', 'size_mode', [{ value: 'auto', label: 'Auto: as large as fits' }, { value: 'fixed', label: 'Fixed size' }], layer)];
  if (l.size_mode !== 'fixed') return [...rows, hint('The text is made as large as the layer allows.')];
  const [p1080, p720] = fixedSizePixels(l.size);
  return [
    ...rows,
    f.num('Fixed size', 'size', [1, 40, 0.5], '% of height', layer),
    hint(`About ${p1080} px on a 1080p screen, ${p720} px on 720p.`),
    f.choice('Long text', 'shrink', [{ value: true, label: 'Shrink to fit' }, { value: false, label: 'Keep the size (may overflow)' }], layer),
  ];
}

export function styleRows(f, l, parent, layer) {
  const same = { nullable: true };
  return [
    ...sizeRows(f, l, parent, layer),
    f.num('Opacity', 'opacity', [0, 100, 5], '%', layer),
    section('Text style'),
    f.font('Font', 'font', layer, same),
    hint('Text in a language that has its own font under Settings → Fonts uses that font instead.'),
    f.choice('Weight', 'weight', WEIGHTS, layer, same),
    f.colour('Colour', 'color', FG_PRESETS, layer, { clear: 'Same as theme' }),
    f.choice('Align', 'align', ALIGNS, layer, same),
    f.choice('Vertical', 'valign', VERTICALS, layer, same),
    f.choice('Shadow', 'shadow', SHADOWS, layer, same),
    f.choice('Line spacing', 'line_height', SPACINGS, layer, same),
  ];
}

/** `add(kind)` puts a new layer of the kind into this group; `addBox()` a box. */
export function layoutRows(f, l, layer, { add, addBox }) {
  const rows = [f.choice('Arrange', 'direction', [{ value: 'column', label: 'One above the other' }, { value: 'row', label: 'Side by side' }], layer)];
  if (l.direction === 'column') rows.push(f.choice('Vertical', 'valign', VERTICALS, layer, { shown: 'middle' }));
  rows.push(
    f.num('Gap', 'gap', [0, 10, 0.5], '% of height', layer),
    f.num('Padding', 'pad', [0, 20, 0.5], '% of height', layer),
    f.choice('When empty', 'hide_when_empty', WHEN_EMPTY, layer),
    settingRow('Add to this group', button('Box', 'btn small', addBox),
      ...GROUP_ADDS.map(([kind, label]) => button(label, 'btn small', () => add(kind)))),
    hint('A box is a rectangle layer inside the group. It fills the whole group. Like the layers on the screen, the first in the list is in front: a box at the bottom of the list is behind the text, and one moved above the text covers it.'),
  );
  return rows;
}

export function contentRows(f, l, parent, layer) {
  const rows = [];
  if (l.kind === 'lyrics') {
    rows.push(
      f.choice('Versions', 'layout', [{ value: 'row', label: 'Side by side' }, { value: 'column', label: 'One above the other' }], layer),
      hint('Songs show one text. With two or three Bible versions, this decides how they are arranged.'),
    );
  }
  if (CONTENT_HINTS[l.kind]) rows.push(hint(CONTENT_HINTS[l.kind]));
  if (l.kind === 'title') rows.push(f.choice('Shows', 'source', [{ value: 'item', label: 'Current song or passage' }, { value: 'event', label: 'Event name' }], layer));
  if (l.kind === 'next') {
    rows.push(
      f.text('Label', 'text', layer, { placeholder: 'e.g. Next' }),
      f.choice('Lines', 'next_lines', [{ value: 'full', label: 'All lines' }, { value: 'first', label: 'First line only' }], layer),
    );
  }
  if (l.kind === 'clock') {
    rows.push(
      f.choice('Format', 'clock_format', [{ value: '24h', label: '24-hour (13:30)' }, { value: '12h', label: '12-hour (1:30 PM)' }], layer),
      f.choice('Seconds', 'show_seconds', [{ value: false, label: 'No' }, { value: true, label: 'Yes' }], layer),
    );
  }
  if (l.kind === 'text') rows.push(f.text('Text', 'text', layer, { multiline: true }));
  if (l.kind !== 'clock' && l.kind !== 'timer') rows.push(f.choice('When empty', 'hide_when_empty', WHEN_EMPTY, layer));
  if (parent) rows.push(f.num('Width share', 'grow', [1, 10, 1], 'parts', layer));
  return rows;
}
