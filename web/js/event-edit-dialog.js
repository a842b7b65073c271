// The New event, Edit event and Edit template dialog: the name, what a new
// event starts from, its theme and its starting background.
import * as api from './api.js';
import { describeBackground, toPayload } from './background.js';
import { openBackgroundPicker } from './background-picker.js';
import { button, el, field, input } from './components/form.js';
import { openFormDialog } from './components/form-dialog.js';
import { createSelect } from './components/select.js';
import { itemCount, today } from './event-logic.js';

const INHERIT = Object.freeze({ mode: 'inherit', color: null, media_id: null, dim: 0 });
const EMPTY_SHEET = '';

// The dialog's primary button (Create or Save), from inside the dialog.
const primaryButton = (node) => node.closest('.modal')?.querySelector('.modal-actions .btn.primary') ?? null;

function backgroundChoice(store, startBg) {
  let bg = startBg;
  const swatch = el('span', 'bg-swatch');
  swatch.setAttribute('aria-hidden', 'true');
  const text = el('span', 'bg-text');
  const node = button('', 'btn bg-button', () => openBackgroundPicker({
    store,
    title: 'Event background',
    current: bg,
    inheritLabel: 'Use the default background',
    onPick: (payload) => {
      bg = payload;
      draw();
    },
    // With the background chosen, Enter saves the event instead of choosing again.
    afterApply: () => primaryButton(node)?.focus(),
  }));
  node.append(swatch, text);
  function draw() {
    const state = store.get();
    const inherit = !bg || bg.mode === 'inherit';
    const shown = describeBackground(inherit ? null : bg, state.display, state.media ?? {});
    text.textContent = inherit ? 'Default background' : shown.label;
    swatch.replaceChildren();
    swatch.style.background = shown.color ?? 'transparent';
    if (shown.image && !inherit) {
      const img = el('img', 'bg-thumb');
      img.alt = '';
      img.src = shown.image;
      swatch.append(img);
    }
  }
  draw();
  return { el: node, get value() { return bg; } };
}

/**
 * `event` null: a new event (optionally copied from one of `templates`).
 * Once the event exists, a second Save only renames it: a retry after the
 * background or theme failed never makes a second event.
 */
export function openEventDialog({
  store, event = null, templates = [], onSaved, onDelete, onDuplicate, onSaveTemplate, onUseTemplate,
}) {
  const isTemplate = !!event?.template;
  let savedId = event?.id ?? null;
  const name = input('event-name', event ? event.name : today(), 'e.g. Sunday service');
  // A template brings its own theme and background.
  const syncTemplate = () => {
    const hidden = chosenTemplate() !== null;
    themeRow.hidden = hidden;
    bgRow.hidden = hidden;
  };
  const startFrom = !event && templates.length ? createSelect({ label: 'Start from', onChange: () => syncTemplate() }) : null;
  if (startFrom) {
    startFrom.setOptions([
      { value: EMPTY_SHEET, label: 'An empty run sheet' },
      ...templates.map((t) => ({ value: t.id, label: t.name, sub: itemCount(t.items) })),
    ]);
    startFrom.setValue(EMPTY_SHEET);
  }
  const themes = store.get().themeList ?? [];
  const theme = createSelect({ label: 'Theme' });
  theme.setOptions([{ value: EMPTY_SHEET, label: 'Default theme' }, ...themes.map((t) => ({ value: t.id, label: t.name }))]);
  theme.setValue(themes.some((t) => t.id === event?.theme_id) ? event.theme_id : EMPTY_SHEET);
  const background = backgroundChoice(store, event?.bg ?? INHERIT);
  const themeRow = field('Theme', null, theme.el);
  const bgRow = field('Background', null, background.el);
  const chosenTemplate = () => (startFrom && startFrom.value !== EMPTY_SHEET && !savedId ? startFrom.value : null);

  const left = [];
  if (event) {
    if (onDelete) left.push({ label: 'Delete', danger: true, onClick: (close) => onDelete(event, close) });
    if (!isTemplate && onDuplicate) left.push({ label: 'Duplicate', onClick: (close) => onDuplicate(event, close) });
    if (!isTemplate && onSaveTemplate) left.push({ label: 'Save as template', onClick: (close) => onSaveTemplate(event, close) });
    if (isTemplate && onUseTemplate) left.push({ label: 'Use template', onClick: (close) => onUseTemplate(event, close) });
  }

  let closeAfter = false;
  const form = openFormDialog({
    title: event ? (isTemplate ? 'Edit template' : 'Edit event') : 'New event',
    confirmLabel: event ? 'Save' : 'Create',
    left,
    build: (body) => {
      body.append(field(isTemplate ? 'Template name' : 'Event name', 'event-name', name));
      if (startFrom) body.append(field('Start from', null, startFrom.el));
      body.append(themeRow, bgRow);
    },
    submit: async (f) => {
      if (name.value.trim() === '') return f.fail('Give the event a name.', name);
      const template = chosenTemplate();
      if (savedId !== null) await api.updateEvent(savedId, { name: name.value });
      else if (template !== null) savedId = await api.copyEvent(template, name.value, false);
      else savedId = await api.createEvent({ name: name.value });
      markEditing();
      if (template === null) {
        await api.setEventBackground(savedId, toPayload(background.value));
        await api.setEventTheme(savedId, theme.value === EMPTY_SHEET ? null : theme.value);
      }
      closeAfter = true;
      return true;
    },
    // An event created before a later step failed is listed even when the dialog is cancelled.
    onClose: () => { if (closeAfter || (!event && savedId !== null)) onSaved?.(savedId); },
  });

  // After the first create the dialog edits that event.
  function markEditing() {
    if (event) return;
    const box = name.closest('.modal');
    if (!box) return;
    const title = box.querySelector('.modal-title');
    if (title) title.textContent = 'Edit event';
    const primary = primaryButton(name);
    if (primary) primary.textContent = 'Save';
    startFrom?.el.closest('.field')?.setAttribute('hidden', '');
  }

  // Its row of buttons sets its width when editing (Delete, Duplicate, ... Save).
  name.closest('.modal')?.classList.add('event-dialog');
  name.focus();
  name.select();
  return form;
}
