// The properties pane of the theme editor: the fields of the selected layer, of
// several picked layers, or of the whole theme, in tabs by kind.
import { button, el } from './components/form.js';
import { patchChildren } from './components/patch-tree.js';
import { choiceRow, settingRow } from './components/setting-row.js';
import { createTabs } from './components/tabs.js';
import {
  findLayer, groupLayer, moveToGroup, TEXT_KINDS, ungroupLayer, duplicateLayers,
} from './theme-layers.js';
import { alignLayers, cutToCodePoints } from './theme-fields.js';
import { createFields } from './theme-props-fields.js';
import { borderRows, imageRows, lookRows } from './theme-props-look.js';
import { contentRows, layoutRows, positionRows, styleRows } from './theme-props-text.js';
import { themeRows } from './theme-props-theme.js';

const TAB_LABELS = {
  layout: 'Layout', style: 'Style', position: 'Position', content: 'Content', image: 'Image', border: 'Border', look: 'Look',
};

function layerTabs(l, parent) {
  if (l.kind === 'group') return ['layout', 'style', 'position'];
  if (TEXT_KINDS.has(l.kind)) return parent ? ['content', 'style'] : ['content', 'style', 'position'];
  if (l.kind === 'image') return parent ? ['image', 'border'] : ['image', 'position', 'border'];
  return parent ? ['look'] : ['look', 'position'];
}

/**
 * `editor`: { theme(), selected(), picks(), name(), rename(text), change(), preview(), run(operation),
 * addBox(groupId), addToGroup(kind, groupId), pickPicture(onPick), remove(), themeRows(), currentId(),
 * layersReplaced(), displayName(layer) }.
 */
export function createThemeProps(form, editor) {
  let mode = 'layer';
  let tab = 'content';
  const positionFields = new Map(); // key -> { input, show }
  // A field's own commit is drawn in place: rebuilding the form under a Tab
  // that is moving the keyboard to the next field would lose the keyboard.
  let inPlace = false;
  const f = createFields({
    change: () => editor.change(),
    preview: () => editor.preview(),
    fieldChange: () => {
      inPlace = true;
      try {
        editor.change();
      } finally {
        inPlace = false;
      }
    },
  }, positionFields);

  const layer = () => {
    const id = editor.selected();
    return id == null ? null : findLayer(editor.theme(), id)?.layer ?? null;
  };

  // "In group": free on the screen, or one of the theme's groups.
  function inGroupRows(l, parent) {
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
    switch (which) {
      case 'position': return positionRows(f, l, layer);
      case 'style': return styleRows(f, l, parent, layer);
      case 'layout': return layoutRows(f, l, layer, {
        add: (kind) => editor.addToGroup(kind, l.id),
        addBox: () => editor.addBox(l.id),
      });
      case 'content': return [...contentRows(f, l, parent, layer), ...inGroupRows(l, parent)];
      case 'image': return [...imageRows(f, l, layer, editor.pickPicture), ...inGroupRows(l, parent)];
      case 'border': return borderRows(f, layer);
      case 'look': {
        const { head, tail } = lookRows(f, l, layer);
        return [...head, ...inGroupRows(l, parent), ...tail];
      }
      default: return [];
    }
  }

  function multiRows(picks) {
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
    return [
      el('div', 'banner', `${picks.length} layers selected`),
      el('p', 'hint', 'Drag them in the Layers list to move them together, or press Delete to remove them.'),
      settingRow('Group', button('Group', 'btn small', () => editor.run(() => groupLayer(editor.theme(), picks))),
        button('Ungroup', 'btn small', () => editor.run(() => ungroupLayer(editor.theme(), picks)))),
      settingRow('Show', button('Show all', 'btn small', all('visible', true)), button('Hide all', 'btn small', all('visible', false))),
      settingRow('Lock', button('Lock all', 'btn small', all('locked', true)), button('Unlock all', 'btn small', all('locked', false))),
      settingRow('Align', ...[['Left', 'left'], ['Centre', 'centre'], ['Right', 'right'], ['Top', 'top'], ['Middle', 'middle'], ['Bottom', 'bottom']]
        .map(([label, how]) => button(label, 'btn small', align(how)))),
      el('p', 'hint', 'Aligns the layers on the screen with each other.'),
      settingRow('Copies', button('Duplicate', 'btn small', () => editor.run(() => duplicateLayers(editor.theme(), picks))),
        button('Delete', 'btn small', () => editor.remove())),
    ];
  }

  // The header of one layer: its name and the Visible / Locked toggles.
  function headerRows(l) {
    const toggle = (key, on, off) => {
      const b = button(l[key] ? on : off, 'btn small toggle', () => {
        const o = layer();
        if (!o) return;
        o[key] = !o[key];
        editor.change();
      });
      b.setAttribute('aria-pressed', l[key] ? 'true' : 'false');
      return b;
    };
    return [
      f.name('Name', () => layer()?.name, (text) => {
        const o = layer();
        if (o) o.name = cutToCodePoints(text.trim(), 40);
      }, editor.displayName(l)),
      settingRow('Layer', toggle('visible', 'Visible', 'Hidden'), toggle('locked', 'Locked', 'Unlocked')),
    ];
  }

  function modeBar() {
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
    return bar;
  }

  function formRows() {
    if (!editor.theme()) return [];
    if (mode === 'theme') return themeRows(f, editor);
    const picks = editor.picks();
    if (picks.length > 1) return multiRows(picks);
    const l = layer();
    if (!l) return [el('p', 'hint', 'Click a layer on the canvas, or choose it in the Layers list. To change the whole theme, use "Whole theme".')];
    const parent = findLayer(editor.theme(), l.id)?.parent ?? null;
    const tabs = layerTabs(l, parent);
    if (!tabs.includes(tab)) tab = tabs[0];
    const bar = createTabs({
      label: 'Properties',
      tabs: tabs.map((id) => ({ id, label: TAB_LABELS[id] })),
      value: tab,
      onChange: (id) => {
        tab = id;
        draw();
      },
    });
    return [...headerRows(l), bar.el, ...tabRows(l, parent, tab)];
  }

  function draw() {
    // After a field's own commit the form is patched in place when no row came
    // or went; a form built afresh gives the keyboard back to the field that
    // had it.
    const focused = form.contains(document.activeElement) ? document.activeElement.getAttribute('aria-label') : null;
    const shownFields = new Map(positionFields);
    positionFields.clear();
    const rows = [modeBar(), ...formRows()];
    if (inPlace && patchChildren(form, rows)) {
      positionFields.clear();
      for (const [key, entry] of shownFields) positionFields.set(key, entry);
      return;
    }
    form.replaceChildren(...rows);
    if (focused) {
      const again = [...form.querySelectorAll('[aria-label]')].find((node) => node.getAttribute('aria-label') === focused);
      again?.focus({ preventScroll: true });
    }
  }

  return {
    draw,
    /** After a drag or nudge on the canvas. */
    updatePosition() {
      for (const { input, show } of positionFields.values()) if (document.activeElement !== input) show();
    },
  };
}
