// The cards of the Screens tab: one per connected monitor, then the stream
// window's. Drawing only; every change goes back through `onChange`.
import { el } from '../components/form.js';
import { BG_PRESETS, colorControl } from '../components/color-control.js';
import { choiceRow, settingRow } from '../components/setting-row.js';
import { STREAM_KEY, screenKey } from './config.js';

const SHOWS_HINT = {
  info: 'No slide text. Only the items in the theme that show information (clock, service timer, next slide, title).',
  live: 'Shows the live slide in the chosen theme. A stage theme can also show the clock, service timer, next slide and title.',
};
const STREAM_NOTE = 'A normal window for OBS: add a Window Capture source and choose the window titled '
  + '"VesperLumen Stream". It can show another theme than the projector, for example the green-screen lower third.';

const chip = (text, className = '') => el('span', `chip ${className}`.trim(), text);

function head({ title, hint, primary, open }) {
  const node = el('div', 'screen-card-head');
  node.append(el('span', 'screen-card-title', title), el('span', 'screen-card-hint', hint));
  if (primary) node.append(chip('Control display'));
  if (open) node.append(chip('Presenting', 'chip-live'));
  return node;
}

function card({ key, title, hint, primary, useLabel, note }, ctx) {
  const config = ctx.config(key);
  const open = ctx.openKeys.has(key);
  const node = el('section', open ? 'screen-card open' : 'screen-card');
  node.dataset.key = key;
  node.append(head({ title, hint, primary, open }));
  if (note) node.append(el('p', 'hint screen-card-note', note));
  const selects = [];
  const add = ({ row, select }) => {
    selects.push(select);
    node.append(row);
    return row;
  };
  const change = (patch) => ctx.onChange(key, patch);

  add(choiceRow({
    label: useLabel,
    options: [{ value: false, label: 'No' }, { value: true, label: 'Yes' }],
    value: config.on,
    onChange: (on) => change({ on }),
  }));

  const themes = ctx.themeList.map((row) => ({ value: row.id, label: row.name }));
  // A deleted theme draws as the live theme, so it shows as following it.
  const themeValue = themes.some((t) => t.value === config.themeId) ? config.themeId : '';
  add(choiceRow({
    label: 'Theme',
    options: [{ value: '', label: 'Follow the live theme' }, ...themes],
    value: themeValue,
    onChange: (id) => change({ themeId: id === '' ? null : Number(id) }),
  }));

  add(choiceRow({
    label: 'Background',
    options: [{ value: 'follow', label: 'Follow the live background' }, { value: 'color', label: 'Plain colour' }],
    value: config.bgMode,
    onChange: (bgMode) => change({ bgMode }),
  }));
  if (config.bgMode === 'color') {
    const colour = colorControl(BG_PRESETS, 'Screen background colour', () => ctx.config(key).bgColor,
      (bgColor) => change({ bgColor }));
    node.append(settingRow('Colour', colour.el));
  }

  const shows = add(choiceRow({
    label: 'Shows',
    choiceLabel: 'What this screen shows',
    options: [{ value: 'live', label: 'The live slide' }, { value: 'info', label: 'Clock, timer and info only' }],
    value: config.shows,
    onChange: (value) => change({ shows: value }),
  }));
  shows.querySelector('.setting-control').append(el('p', 'hint screen-card-hint-line', SHOWS_HINT[config.shows]));
  return { node, selects };
}

/**
 * Draws the cards into `body`; answers the drop-downs made, so the caller can
 * close their popups before the next redraw. ctx: { monitors (a list, or null
 * before the first refresh), config(key), openKeys (a Set), themeList, onChange(key, patch) }.
 */
export function renderCards(body, ctx) {
  const cards = [];
  const monitors = ctx.monitors ?? [];
  if (monitors.length === 0) body.append(el('p', 'hint screens-empty', 'No screens found yet. Use Refresh.'));
  monitors.forEach((m, i) => {
    cards.push(card({
      key: screenKey(m),
      title: `Screen ${i + 1}`,
      hint: `${m.name} · ${m.width}×${m.height}`,
      primary: !!m.primary,
      useLabel: 'Use this screen',
    }, ctx));
  });
  cards.push(card({
    key: STREAM_KEY,
    title: 'Stream window',
    hint: '1920×1080 window',
    primary: false,
    useLabel: 'Use this window',
    note: STREAM_NOTE,
  }, ctx));
  body.append(...cards.map((c) => c.node));
  return cards.flatMap((c) => c.selects);
}
