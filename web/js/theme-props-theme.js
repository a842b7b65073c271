// The properties of the whole theme: name, layers copied from another theme,
// the text style every layer starts from, the slide change and the background.
import { BG_PRESETS, FG_PRESETS } from './components/color-control.js';
import { button, confirmDialog, el } from './components/form.js';
import { openModal } from './components/modal.js';
import { choiceRow, settingRow } from './components/setting-row.js';
import { TRANSITIONS } from './display.js';
import { hint, section } from './theme-props-fields.js';
import { directionRow } from './theme-props-look.js';
import { ALIGNS, SHADOWS, WEIGHTS } from './theme-props-text.js';

const SPEEDS = [{ value: 150, label: 'Fast' }, { value: 250, label: 'Normal' }, { value: 500, label: 'Slow' }, { value: 800, label: 'Very slow' }];

function copyLayersRow(editor) {
  const others = editor.themeRows().filter((row) => row.id !== editor.currentId());
  let from = null;
  const row = choiceRow({
    label: 'Start from',
    choiceLabel: 'Copy layers from',
    options: others.map((r) => ({ value: r.id, label: r.name })),
    value: null,
    onChange: (value) => { from = value; },
  });
  row.select.el.querySelector('.select-text').textContent = 'Choose a theme';
  row.row.querySelector('.setting-control').append(button('Copy layers', 'btn small', async () => {
    const source = others.find((r) => r.id === from);
    if (!source) return;
    const ok = await confirmDialog({
      openModal,
      title: 'Copy layers',
      confirmLabel: 'Replace layers',
      danger: false,
      build: (body) => {
        const text = el('p');
        text.append("Replace this theme's layers with the layers of ", el('strong', '', source.name), '? You can undo this.');
        body.append(text);
      },
    });
    if (!ok || !editor.theme()) return;
    editor.theme().layers = JSON.parse(JSON.stringify(source.theme.layers));
    editor.layersReplaced();
  }));
  return row.row;
}

function backgroundRows(f, editor) {
  const bg = () => editor.theme()?.background ?? null;
  const b = bg();
  const mode = b?.mode ?? 'inherit';
  const rows = [f.choice('Background', 'mode', [
    { value: 'inherit', label: "Use the event's background" }, { value: 'color', label: 'Colour' },
    { value: 'gradient', label: 'Gradient' }, { value: 'image', label: 'Picture' },
  ], bg)];
  if (mode === 'inherit') {
    rows.push(hint('The background of the event or item shows behind this theme. Choose another option to give the theme a background of its own.'));
    return rows;
  }
  if (mode === 'color' || mode === 'gradient') {
    rows.push(f.colour(mode === 'color' ? 'Colour' : 'Colour 1', 'color', BG_PRESETS, bg));
    if (mode === 'gradient') rows.push(f.colour('Colour 2', 'color2', BG_PRESETS, bg), directionRow(f, bg));
  } else {
    rows.push(settingRow('Picture', button(b?.media_id != null ? 'Change picture' : 'Choose a picture', 'btn small', () => editor.pickPicture((item) => {
      const o = bg();
      if (!o) return;
      o.media_id = item.id;
      f.changed();
    }))));
    rows.push(f.choice('Fit', 'fit', [{ value: 'cover', label: 'Fill (crop)' }, { value: 'contain', label: 'Fit inside' }, { value: 'stretch', label: 'Stretch' }], bg));
    rows.push(f.num('Darken', 'dim', [0, 80, 5], '%', bg));
    if (b?.media_id == null) rows.push(hint("Choose a picture from your media library. Until then the event's background shows."));
  }
  rows.push(hint('Replaces the background of the event or item. A plain green colour is for a lower third keyed over video.'));
  return rows;
}

export function themeRows(f, editor) {
  const theme = editor.theme;
  return [
    f.name('Name', () => editor.name(), (text) => editor.rename(text)),
    copyLayersRow(editor),
    hint('Starting points: copy the layers of another theme, then change them.'),
    section('Text style'),
    hint('Every layer starts from this style. A single layer can override it.'),
    f.font('Font', 'font', theme),
    f.choice('Weight', 'weight', WEIGHTS, theme),
    f.colour('Colour', 'color', FG_PRESETS, theme),
    f.choice('Align', 'align', ALIGNS, theme),
    f.choice('Shadow', 'shadow', SHADOWS, theme),
    f.num('Line spacing', 'line_height', [1, 2.5, 0.05], '× text size', theme),
    section('Slide change'),
    f.choice('Transition', 'transition', TRANSITIONS, theme),
    f.choice('Speed', 'transition_ms', SPEEDS, theme),
    section('Background'),
    ...backgroundRows(f, editor),
  ];
}
