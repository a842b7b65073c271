// The display settings (preference "display"): the default background and
// theme, transliteration, lines per slide and the background fade; the
// "Display" panel that edits them (one per right pane, all following the store)
// and the output options of the Settings dialog.
import { button, el } from './components/form.js';
import { FG_PRESETS, colorControl } from './components/color-control.js';
import { reportError } from './error-log.js';
import { DEFAULT_DISPLAY, readDisplay } from './output-state.js';
import { getJson, setJson } from './prefs.js';
import { loadModules } from './shell/modules.js';
import { choiceRow, settingRow } from './components/setting-row.js';

export { DEFAULT_DISPLAY };

export const DISPLAY_KEY = 'display';

export const TRANSITIONS = Object.freeze([
  { value: 'none', label: 'None' },
  { value: 'fade', label: 'Fade' },
  { value: 'slide', label: 'Slide up' },
  { value: 'slideleft', label: 'Slide left' },
  { value: 'slideright', label: 'Slide right' },
  { value: 'zoom', label: 'Zoom' },
]);

const TRANSLIT_OPTIONS = [
  { value: 'off', label: 'Original only' },
  { value: 'both', label: 'Original + Latin' },
  { value: 'only', label: 'Latin only' },
];
const LINE_OPTIONS = [
  { value: 0, label: 'All lines' },
  { value: 1, label: '1 line' },
  ...[2, 3, 4, 6].map((n) => ({ value: n, label: `${n} lines` })),
];
const CHANGE_OPTIONS = [{ value: 'fade', label: 'Fade' }, { value: 'none', label: 'Instant' }];
const SPEED_OPTIONS = [
  { value: 200, label: 'Fast' }, { value: 400, label: 'Normal' }, { value: 800, label: 'Slow' }, { value: 1500, label: 'Very slow' },
];

/** The saved settings, member by member over the defaults; stored keys unknown here stay. */
export function loadDisplay() {
  return readDisplay(getJson(DISPLAY_KEY, {}));
}

/** Merges the patch into the store's settings, saves them and sets the store. */
export function updateDisplay(store, patch) {
  const display = { ...DEFAULT_DISPLAY, ...(store.get().display ?? {}), ...(patch ?? {}) };
  setJson(DISPLAY_KEY, display); // a refused write is ignored: the change still holds for this run
  store.set({ display });
}

// The background helpers belong to the media library; until it is there the
// default background is described from the settings alone and cannot be picked.
let backgroundHelpers = null;
function loadBackgroundHelpers() {
  backgroundHelpers ??= loadModules(['background', 'background-picker']).then((mods) => ({
    describe: mods.background?.describeBackground ?? null,
    pick: mods['background-picker']?.openBackgroundPicker ?? null,
  }));
  return backgroundHelpers;
}

// What the renderer draws when no media helper is there: the colour, or the
// library file's name when the store knows it.
function plainDescription(display, media) {
  const item = display.bgMode === 'media' && display.bgMedia != null ? media?.[display.bgMedia] : null;
  if (item) return { label: item.name, color: '#000000', image: null };
  const color = display.bg ?? DEFAULT_DISPLAY.bg;
  return { label: `Colour ${color}`, color, image: null };
}

function backgroundButton(labelText) {
  const node = button('', 'btn bg-button');
  const swatch = el('span', 'bg-swatch');
  swatch.setAttribute('aria-hidden', 'true');
  const text = el('span', 'bg-text');
  node.append(swatch, text);
  return {
    row: settingRow(labelText, node),
    node,
    show({ label, color, image, disabled }) {
      text.textContent = label ?? '';
      swatch.replaceChildren();
      swatch.style.background = color ?? 'transparent';
      if (image) {
        const img = el('img', 'bg-thumb');
        img.alt = '';
        img.src = image;
        swatch.append(img);
      }
      node.disabled = !!disabled;
      node.title = `${labelText}: ${label ?? ''}`;
    },
  };
}

function setDisabled(root, disabled) {
  root.classList.toggle('disabled-control', disabled);
  for (const control of root.querySelectorAll('button, input')) control.disabled = disabled;
}

/**
 * The "Display" panel, from the shell's context (its `store`) and the panel's
 * options: background (an override of what the background button edits: open,
 * describe, onChange), backgroundLabel, itemTransition, itemText, theme
 * (overrides for the selected run-sheet item), openThemes (called by "Edit
 * themes"). Answers a view whose `el` is the panel.
 */
export function createDisplayPanel({
  store, background = null, backgroundLabel = 'Background', itemTransition = null, itemText = null, theme = null,
  openThemes = null,
}) {
  const panel = el('div', 'display-panel');
  const display = () => ({ ...DEFAULT_DISPLAY, ...(store.get().display ?? {}) });
  let helpers = { describe: null, pick: null };

  // 1. Background.
  const bg = backgroundButton(backgroundLabel);
  bg.node.addEventListener('click', () => {
    if (background) {
      background.open();
      return;
    }
    const d = display();
    helpers.pick?.({
      store,
      title: 'Default background',
      current: { mode: d.bgMode, color: d.bg, media_id: d.bgMedia, dim: d.bgDim, text: null, fit: d.bgFit },
      onPick: (payload) => {
        if (payload?.mode === 'media') {
          updateDisplay(store, {
            bgMode: 'media', bgMedia: payload.media_id, bgDim: payload.dim ?? 0, bgFit: payload.fit ?? 'cover',
          });
        } else if (payload?.mode === 'color') {
          updateDisplay(store, { bgMode: 'color', bg: payload.color });
        }
      },
    });
  });
  panel.append(bg.row);

  // 2. Theme, shown once there are themes to choose from.
  const themeChoice = choiceRow({
    label: theme ? 'Item theme' : 'Theme',
    choiceLabel: theme ? 'Theme for this item' : 'Theme',
    options: [],
    value: null,
    onChange: (value) => {
      if (theme) theme.set(value === '' ? null : value);
      else updateDisplay(store, { themeId: value });
    },
  });
  if (openThemes) {
    themeChoice.row.querySelector('.setting-control')
      .append(button('Edit themes', 'btn small', () => openThemes()));
  }
  panel.append(themeChoice.row);

  // 3. The item's text colour.
  let textColour = null;
  let resetBtn = null;
  if (itemText) {
    textColour = colorControl(FG_PRESETS, 'Item text colour', () => itemText.get(), (hex) => itemText.set(hex));
    resetBtn = button('Default', 'btn small', () => itemText.reset(), 'Go back to the default text colour for this item');
    panel.append(settingRow('Item text colour', textColour.el, resetBtn));
  }

  // 4, 5. Transliteration and lines per slide.
  const translit = choiceRow({
    label: 'Transliteration',
    options: TRANSLIT_OPTIONS,
    value: display().translit,
    onChange: (value) => updateDisplay(store, { translit: value }),
  });
  const lines = choiceRow({
    label: 'Lines per slide',
    options: LINE_OPTIONS,
    value: display().maxLines,
    onChange: (value) => updateDisplay(store, { maxLines: Number(value) }),
  });
  panel.append(translit.row, lines.row);

  // 6. The item's transition.
  const transition = itemTransition ? choiceRow({
    label: 'Item transition',
    choiceLabel: 'Transition for this item',
    options: [{ value: '', label: 'Same as theme' }, ...TRANSITIONS],
    value: '',
    onChange: (value) => itemTransition.set(value === '' ? null : value),
  }) : null;
  if (transition) panel.append(transition.row);

  function refresh() {
    const state = store.get();
    const d = display();
    if (background) {
      bg.show(background.describe());
    } else {
      let description = null;
      try {
        description = helpers.describe ? helpers.describe(null, d, state.media ?? {}) : null;
      } catch (error) {
        reportError(error, 'display panel');
      }
      bg.show({ ...(description ?? plainDescription(d, state.media)), disabled: !helpers.pick });
    }

    const themes = (state.themeList ?? []).map((row) => ({ value: row.id, label: row.name }));
    themeChoice.row.hidden = themes.length === 0;
    if (theme) {
      const id = theme.get();
      themeChoice.select.setOptions([{ value: '', label: 'Same as the event' }, ...themes]);
      themeChoice.select.setValue(themes.some((t) => t.value === id) ? id : '');
      themeChoice.select.el.disabled = !!theme.disabled();
    } else {
      themeChoice.select.setOptions(themes);
      themeChoice.select.setValue(themes.some((t) => t.value === d.themeId) ? d.themeId : themes[0]?.value ?? null);
    }

    if (itemText) {
      const off = !!itemText.disabled();
      textColour.sync();
      setDisabled(textColour.el, off);
      resetBtn.disabled = off || !itemText.canReset();
    }
    translit.select.setValue(d.translit);
    lines.select.setValue(Number(d.maxLines) || 0);
    if (transition) {
      transition.select.setValue(itemTransition.get() ?? '');
      transition.select.el.disabled = !!itemTransition.disabled();
    }
  }

  store.subscribe((_state, changed) => {
    if (changed.includes('display') || changed.includes('media') || changed.includes('themeList')) refresh();
  });
  background?.onChange?.(refresh);
  if (!background) {
    loadBackgroundHelpers().then((loaded) => {
      helpers = loaded;
      refresh();
    });
  }
  refresh();
  return {
    el: panel,
    focus: () => bg.node.focus(),
    activate: refresh,
    actions: {},
  };
}

/** The Settings dialog's output options: how the background changes, and how fast. */
export function createOutputSettings(store) {
  const body = el('div', 'output-settings');
  const d = { ...DEFAULT_DISPLAY, ...(store.get().display ?? {}) };
  body.append(
    choiceRow({
      label: 'Background change',
      options: CHANGE_OPTIONS,
      value: d.bgTransition,
      onChange: (value) => updateDisplay(store, { bgTransition: value }),
    }).row,
    choiceRow({
      label: 'Background speed',
      choiceLabel: 'Background fade speed',
      options: SPEED_OPTIONS,
      value: Number(d.bgTransitionMs),
      onChange: (value) => updateDisplay(store, { bgTransitionMs: Number(value) }),
    }).row,
  );
  return body;
}
