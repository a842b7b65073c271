// What the Display panel of the Events tab edits: the selected run-sheet
// item's background, text colour, theme and transition.
import * as api from './api.js';
import { describeBackground } from './background.js';
import { openBackgroundPicker } from './background-picker.js';
import { textColourBackground } from './event-logic.js';
import { loadMedia } from './media.js';
import { resolveTheme } from './theme.js';

const NONE = Object.freeze({ color: '#000000', image: null, label: 'Select an item', disabled: true });

/** `selected()` is the selected item or null; `reload(select)` loads the run sheet again; `fail(what, error)` reports. */
export function createItemTarget({ store, selected, reload, fail }) {
  const listeners = [];
  const register = (fn) => { if (typeof fn === 'function') listeners.push(fn); };

  async function change(what, work) {
    const item = selected();
    if (!item) return;
    try {
      await work(item);
    } catch (error) {
      fail(what, error);
    }
    await reload({ id: item.id });
  }

  const target = {
    describe() {
      const item = selected();
      if (!item) return NONE;
      const state = store.get();
      const shown = describeBackground(item.eff ?? null, state.display, state.media ?? {});
      const inherited = (item.bg?.mode ?? 'inherit') === 'inherit';
      return { ...shown, label: inherited ? `${shown.label} (same as above)` : shown.label, disabled: false };
    },
    open() {
      const item = selected();
      if (!item) return;
      openBackgroundPicker({
        store,
        title: `Background from "${item.title}" on`,
        current: item.bg,
        inheritLabel: 'Same as the item above',
        onPick: async (payload) => {
          await api.setItemBackground(item.id, payload);
          await reload({ id: item.id });
          await loadMedia(store);
        },
      });
    },
    // The shell's holder replaces this with its own listener; others register through it.
    onChange: register,
    getText() {
      const item = selected();
      if (item?.eff?.text) return item.eff.text;
      return resolveTheme(item?.theme_eff ?? null, store)?.color ?? null;
    },
    textDisabled: () => !selected(),
    themeDisabled: () => !selected(),
    transitionDisabled: () => !selected(),
    canResetText() {
      const item = selected();
      return !!item && (item.bg?.mode ?? 'inherit') !== 'inherit' && !!item.bg?.text;
    },
    setText: (text) => change('Could not set the text colour', (item) => api.setItemBackground(item.id,
      textColourBackground(item, store.get().display, text))),
    getTheme: () => selected()?.theme_id ?? null,
    setTheme: (id) => change('Could not set the theme', (item) => api.setItemTheme(item.id, id ?? null)),
    getTransition: () => selected()?.transition ?? null,
    setTransition: (name) => change('Could not set the transition', (item) => api.setItemTransition(item.id, name ?? null)),
  };

  return {
    target,
    /** Tells the panel that the selection or what it shows changed. */
    notify() {
      for (const fn of listeners) fn();
      if (target.onChange !== register) target.onChange();
    },
  };
}
