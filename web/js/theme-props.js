// The properties pane of the theme editor: the fields of the selected layer or
// of the whole theme. Every field re-reads the object it edits (the layer by id,
// or the theme) so an undo never leaves it bound to a stale copy.
import { FG_PRESETS, BG_PRESETS, colorControl } from './components/color-control.js';
import { createFontSelect } from './components/font-select.js';
import { button, confirmDialog, el } from './components/form.js';
import { openModal } from './components/modal.js';
import { choiceRow, settingRow } from './components/setting-row.js';
import { createTabs } from './components/tabs.js';
import { TRANSITIONS } from './display.js';
import {
  findLayer, groupLayer, moveToGroup, TEXT_KINDS, ungroupLayer, duplicateLayers,
} from './theme-layers.js';
import { alignLayers, cutToCodePoints, positionError, readNumber } from './theme-fields.js';

const WEIGHTS = [{ value: 400, label: 'Regular' }, { value: 500, label: 'Medium' }, { value: 700, label: 'Bold' }];
const ALIGNS = [{ value: 'left', label: 'Left' }, { value: 'center', label: 'Centre' }, { value: 'right', label: 'Right' }];
const SHADOWS = [{ value: 'none', label: 'None' }, { value: 'soft', label: 'Soft' }, { value: 'strong', label: 'Strong' }];
const SPEEDS = [{ value: 150, label: 'Fast' }, { value: 250, label: 'Normal' }, { value: 500, label: 'Slow' }, { value: 800, label: 'Very slow' }];
const SAME = { value: '', label: 'Same as theme' };

/**
 * `editor`: { theme(), selected(), picks(), change(), preview(), displayName(layer), status(text) }.
 */
export function createThemeProps(form, editor) {
  let mode = 'layer';
  let tab = 'content';
  const positionFields = new Map(); // key -> input

  const layer = () => {
    const id = editor.selected();
    return id == null ? null : findLayer(editor.theme(), id)?.layer ?? null;
  };

  function numberRow(label, key, [min, max, step], unit, target = layer) {
    const input = el('input', 'input num');
    input.type = 'text';
    input.inputMode = 'decimal';
    input.setAttribute('aria-label', label);
    const note = el('span', 'field-error');
    const show = () => {
      input.value = String(target()?.[key] ?? '');
    };
    show();
    input.addEventListener('change', () => {
      const obj = target();
      if (!obj) return;
      const value = readNumber(input.value, { min, max, step });
      if (value === null) {
        show();
        return;
      }
      const next = { ...obj, [key]: value };
      const error = 'x' in obj && ['x', 'y', 'w', 'h'].includes(key) ? positionError(next) : null;
      note.textContent = error ?? '';
      if (error) return;
      obj[key] = value;
      show();
      editor.change();
    });
    input.addEventListener('keydown', (event) => {
      if (event.key !== 'ArrowUp' && event.key !== 'ArrowDown') return;
      event.preventDefault();
      const obj = target();
      if (!obj) return;
      const delta = (event.key === 'ArrowUp' ? 1 : -1) * step * (event.shiftKey ? 5 : 1);
      input.value = String((Number(obj[key]) || 0) + delta);
      input.dispatchEvent(new Event('change'));
    });
    if (['x', 'y', 'w', 'h'].includes(key)) positionFields.set(key, { input, show });
    return settingRow(label, input, el('span', 'unit', unit), note);
  }

  function choice(label, key, options, { nullable = false, target = layer } = {}) {
    const obj = target();
    const row = choiceRow({
      label,
      options: nullable ? [SAME, ...options] : options,
      value: obj?.[key] ?? (nullable ? '' : null),
      onChange: (value) => {
        const o = target();
        if (!o) return;
        o[key] = value === '' ? null : value;
        editor.change();
      },
    });
    return row.row;
  }

  function colour(label, key, presets, { nullable = false, target = layer } = {}) {
    const control = colorControl(presets, label, () => target()?.[key] ?? '', (hex) => {
      const o = target();
      if (!o) return;
      o[key] = hex;
      editor.change();
    });
    const extra = nullable ? button('Same as theme', 'btn small', () => {
      const o = target();
      if (!o) return;
      o[key] = null;
      control.sync();
      editor.change();
    }) : null;
    return settingRow(label, control.el, ...(extra ? [extra] : []));
  }

  function font(label, key, { nullable = false, target = layer } = {}) {
    const select = createFontSelect({
      label,
      inherit: nullable,
      onChange: (value) => {
        const o = target();
        if (!o) return;
        o[key] = value === '' ? null : value;
        editor.change();
      },
    });
    select.setValue(target()?.[key] ?? null);
    return settingRow(label, select.el);
  }

  function textArea(label, key) {
    const area = el('textarea', 'input');
    area.setAttribute('aria-label', label);
    area.value = layer()?.[key] ?? '';
    area.addEventListener('input', () => {
      const o = layer();
      if (!o) return;
      o[key] = cutToCodePoints(area.value, 500);
      editor.preview();
    });
    area.addEventListener('change', () => editor.change());
    return settingRow(label, area);
  }

  function nameRow(label, get, set, placeholder) {
    const input = el('input', 'input');
    input.type = 'text';
    input.setAttribute('aria-label', label);
    input.placeholder = placeholder ?? '';
    input.value = get() ?? '';
    input.addEventListener('change', () => {
      set(input.value);
      editor.change();
    });
    return settingRow(label, input);
  }

  function layerTabs(l, parent) {
    if (l.kind === 'group') return ['layout', 'style', 'position'];
    if (TEXT_KINDS.has(l.kind)) return parent ? ['content', 'style'] : ['content', 'style', 'position'];
    if (l.kind === 'image') return parent ? ['image', 'border'] : ['image', 'position', 'border'];
    return parent ? ['look'] : ['look', 'position'];
  }
  const TAB_LABELS = {
    layout: 'Layout', style: 'Style', position: 'Position', content: 'Content', image: 'Image', border: 'Border', look: 'Look',
  };

  function positionRows(l) {
    const rows = [['Left', 'x', [0, 100, 0.5]], ['Top', 'y', [0, 100, 0.5]], ['Width', 'w', [0.5, 100, 0.5]], ['Height', 'h', [0.5, 100, 0.5]]]
      .map(([label, key, range]) => numberRow(label, key, range, '%'));
    const align = (patch) => () => {
      const o = layer();
      if (!o) return;
      Object.assign(o, patch(o));
      editor.change();
    };
    const r2 = (v) => Math.round(v * 100) / 100;
    rows.push(settingRow('Align',
      button('Left', 'btn small', align(() => ({ x: 0 }))),
      button('Centre', 'btn small', align((o) => ({ x: r2((100 - o.w) / 2) }))),
      button('Right', 'btn small', align((o) => ({ x: r2(100 - o.w) }))),
      button('Top', 'btn small', align(() => ({ y: 0 }))),
      button('Middle', 'btn small', align((o) => ({ y: r2((100 - o.h) / 2) }))),
      button('Bottom', 'btn small', align((o) => ({ y: r2(100 - o.h) }))),
      button('Fill screen', 'btn small', align(() => ({ x: 0, y: 0, w: 100, h: 100 })))));
    if (l.kind === 'image' || l.kind === 'shape') rows.push(numberRow('Rotate', 'rotation', [-180, 180, 5], '°'));
    return rows;
  }

  function styleRows(l, parent) {
    const rows = [];
    if (parent) rows.push(numberRow('Size', 'scale', [20, 200, 2], '% of the group'));
    else {
      rows.push(choice('Size', 'size_mode', [{ value: 'auto', label: 'Auto: as large as fits' }, { value: 'fixed', label: 'Fixed size' }]));
      if (l.size_mode === 'fixed') {
        rows.push(numberRow('Fixed size', 'size', [1, 40, 0.5], '% of height'));
        rows.push(el('p', 'hint', `About ${Math.round(l.size * 10.8)} px on a 1080p screen, ${Math.round(l.size * 7.2)} px on 720p.`));
      } else rows.push(el('p', 'hint', 'The text is made as large as the layer allows.'));
    }
    rows.push(numberRow('Opacity', 'opacity', [0, 100, 5], '%'));
    rows.push(el('div', 'form-section', 'Text style'));
    rows.push(font('Font', 'font', { nullable: true }));
    rows.push(choice('Weight', 'weight', WEIGHTS, { nullable: true }));
    rows.push(colour('Colour', 'color', FG_PRESETS, { nullable: true }));
    rows.push(choice('Align', 'align', ALIGNS, { nullable: true }));
    rows.push(choice('Shadow', 'shadow', SHADOWS, { nullable: true }));
    return rows;
  }

  // "In group": free on the screen, or one of the theme's groups.
  function inGroupRow(l, parent) {
    const groups = editor.theme().layers.filter((g) => g.kind === 'group');
    if (l.kind === 'group' || (!groups.length && !parent)) return [];
    const row = choiceRow({
      label: 'In group',
      options: [{ value: '', label: 'None (free on the screen)' }, ...groups.map((g) => ({ value: g.id, label: editor.displayName(g) }))],
      value: parent?.id ?? '',
      onChange: (value) => editor.run(() => moveToGroup(editor.theme(), l.id, value === '' ? null : value)),
    });
    return [row.row];
  }

  function tabRows(l, parent, which) {
    const rows = tabRowsOf(l, parent, which);
    return ['content', 'image', 'look'].includes(which) ? [...rows, ...inGroupRow(l, parent)] : rows;
  }

  function tabRowsOf(l, parent, which) {
    switch (which) {
      case 'position': return positionRows(l);
      case 'style': return styleRows(l, parent);
      case 'layout': return [
        choice('Arrange', 'direction', [{ value: 'column', label: 'One above the other' }, { value: 'row', label: 'Side by side' }]),
        numberRow('Gap', 'gap', [0, 10, 0.5], '% of height'),
        numberRow('Padding', 'pad', [0, 20, 0.5], '% of height'),
        settingRow('Add to this group', button('Box', 'btn small', () => editor.addBox(l.id))),
      ];
      case 'content': return l.kind === 'text' ? [textArea('Text', 'text')] : l.kind === 'next' ? [textArea('Label', 'text')] : [];
      case 'image': return [
        settingRow('Image', button(l.media_id != null ? 'Change image' : 'Choose an image', 'btn small', () => editor.pickPicture((item) => {
          const o = layer();
          if (!o) return;
          o.media_id = item.id;
          editor.change();
        }))),
        choice('Fit', 'fit', [{ value: 'contain', label: 'Fit inside' }, { value: 'cover', label: 'Fill (crop)' }, { value: 'stretch', label: 'Stretch' }]),
        numberRow('Opacity', 'opacity', [0, 100, 5], '%'),
      ];
      case 'border': return [numberRow('Corner radius', 'radius', [0, 200, 2], 'px'), numberRow('Border', 'border_width', [0, 20, 1], 'px')];
      case 'look': return [
        choice('Shape', 'shape', ['rectangle', 'ellipse', 'triangle', 'line', 'arrow'].map((s) => ({ value: s, label: s[0].toUpperCase() + s.slice(1) }))),
        colour('Colour', 'fill', BG_PRESETS),
        numberRow('Fill opacity', 'fill_opacity', [0, 100, 5], '%'),
        numberRow('Opacity', 'opacity', [0, 100, 5], '%'),
      ];
      default: return [];
    }
  }

  function copyLayersRow() {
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

  function themeRows() {
    const theme = editor.theme;
    return [
      nameRow('Name', () => editor.name(), (text) => editor.rename(text)),
      copyLayersRow(),
      el('p', 'hint', 'Starting points: copy the layers of another theme, then change them.'),
      el('div', 'form-section', 'Text style'),
      el('p', 'hint', 'Every layer starts from this style. A single layer can override it.'),
      font('Font', 'font', { target: theme }),
      choice('Weight', 'weight', WEIGHTS, { target: theme }),
      colour('Colour', 'color', FG_PRESETS, { target: theme }),
      choice('Align', 'align', ALIGNS, { target: theme }),
      choice('Shadow', 'shadow', SHADOWS, { target: theme }),
      numberRow('Line spacing', 'line_height', [1, 2.5, 0.05], '× text size', theme),
      el('div', 'form-section', 'Slide change'),
      choice('Transition', 'transition', TRANSITIONS, { target: theme }),
      choice('Speed', 'transition_ms', SPEEDS, { target: theme }),
      el('div', 'form-section', 'Background'),
      ...backgroundRows(),
    ];
  }

  function backgroundRows() {
    const bg = () => editor.theme()?.background ?? null;
    const mode = bg()?.mode ?? 'inherit';
    const rows = [choiceRow({
      label: 'Background',
      options: [
        { value: 'inherit', label: "Use the event's background" }, { value: 'color', label: 'Colour' },
        { value: 'gradient', label: 'Gradient' }, { value: 'image', label: 'Picture' },
      ],
      value: mode,
      onChange: (value) => {
        const b = bg();
        if (!b) return;
        b.mode = value;
        editor.change();
        draw();
      },
    }).row];
    if (mode === 'inherit') {
      rows.push(el('p', 'hint', 'The background of the event or item shows behind this theme. Choose another option to give the theme a background of its own.'));
      return rows;
    }
    if (mode === 'color' || mode === 'gradient') {
      rows.push(colour(mode === 'color' ? 'Colour' : 'Colour 1', 'color', BG_PRESETS, { target: bg }));
      if (mode === 'gradient') {
        rows.push(colour('Colour 2', 'color2', BG_PRESETS, { target: bg }), numberRow('Direction', 'angle', [0, 360, 5], '°', bg));
      }
    } else {
      const b = bg();
      rows.push(settingRow('Picture', button(b?.media_id != null ? 'Change picture' : 'Choose a picture', 'btn small', () => editor.pickPicture((item) => {
        const o = bg();
        if (!o) return;
        o.media_id = item.id;
        editor.change();
        draw();
      }))));
      rows.push(choice('Fit', 'fit', [{ value: 'cover', label: 'Fill (crop)' }, { value: 'contain', label: 'Fit inside' }, { value: 'stretch', label: 'Stretch' }], { target: bg }));
      rows.push(numberRow('Darken', 'dim', [0, 80, 5], '%', bg));
      if (b?.media_id == null) rows.push(el('p', 'hint', 'Choose a picture from your media library. Until then the event\'s background shows.'));
    }
    rows.push(el('p', 'hint', 'Replaces the background of the event or item. A plain green colour is for a lower third keyed over video.'));
    return rows;
  }

  function draw() {
    positionFields.clear();
    form.replaceChildren();
    const bar = el('div', 'tool-row props-mode');
    const modeButton = (label, value) => {
      const b = button(label, 'btn small toggle', () => {
        mode = value;
        draw();
      });
      b.setAttribute('aria-pressed', mode === value ? 'true' : 'false');
      return b;
    };
    bar.append(modeButton('Selected layer', 'layer'), modeButton('Whole theme', 'theme'));
    form.append(bar);
    if (!editor.theme()) return;
    if (mode === 'theme') {
      form.append(...themeRows());
      return;
    }
    const picks = editor.picks();
    if (picks.length > 1) {
      const all = (key, value) => () => {
        for (const id of picks) {
          const o = findLayer(editor.theme(), id)?.layer;
          if (o) o[key] = value;
        }
        editor.change();
      };
      const align = (how) => () => {
        if (alignLayers(editor.theme().layers.filter((o) => picks.includes(o.id)), how)) editor.change();
      };
      form.append(el('div', 'banner', `${picks.length} layers selected`),
        el('p', 'hint', 'Drag them in the Layers list to move them together, or press Delete to remove them.'),
        settingRow('Group', button('Group', 'btn small', () => editor.run(() => groupLayer(editor.theme(), picks))),
          button('Ungroup', 'btn small', () => editor.run(() => ungroupLayer(editor.theme(), picks)))),
        settingRow('Show', button('Show all', 'btn small', all('visible', true)), button('Hide all', 'btn small', all('visible', false))),
        settingRow('Lock', button('Lock all', 'btn small', all('locked', true)), button('Unlock all', 'btn small', all('locked', false))),
        settingRow('Align', ...[['Left', 'left'], ['Centre', 'centre'], ['Right', 'right'], ['Top', 'top'], ['Middle', 'middle'], ['Bottom', 'bottom']]
          .map(([label, how]) => button(label, 'btn small', align(how)))),
        el('p', 'hint', 'Aligns the layers on the screen with each other.'),
        settingRow('Copies', button('Duplicate', 'btn small', () => editor.run(() => duplicateLayers(editor.theme(), picks))),
          button('Delete', 'btn small', () => editor.remove())));
      return;
    }
    const l = layer();
    if (!l) {
      form.append(el('p', 'hint', 'Click a layer on the canvas, or choose it in the Layers list. To change the whole theme, use "Whole theme".'));
      return;
    }
    const parent = findLayer(editor.theme(), l.id)?.parent ?? null;
    form.append(nameRow('Name', () => layer()?.name, (text) => {
      const o = layer();
      if (o) o.name = cutToCodePoints(text.trim(), 40);
    }, editor.displayName(l)));
    const tabs = layerTabs(l, parent);
    if (!tabs.includes(tab)) tab = tabs[0];
    const bar2 = createTabs({
      label: 'Properties',
      tabs: tabs.map((id) => ({ id, label: TAB_LABELS[id] })),
      value: tab,
      onChange: (id) => {
        tab = id;
        draw();
      },
    });
    form.append(bar2.el, ...tabRows(l, parent, tab));
  }

  return {
    draw,
    /** After a drag or nudge on the canvas. */
    updatePosition() {
      for (const { input, show } of positionFields.values()) if (document.activeElement !== input) show();
    },
  };
}
