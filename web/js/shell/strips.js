// The strips of the Live panes: display settings (all open and close together)
// and the holder through which the Events panel reaches the events view's
// background target once that view exists.
import { button } from '../components/form.js';
import { setFlag } from '../prefs.js';

export function createEventsBackgroundHolder(defaultTextColour) {
  let target = null;
  const listeners = [];
  const notify = () => { for (const fn of listeners) fn(); };
  const t = () => target;

  return {
    background: {
      describe: () => (t() ? t().describe() : { color: '#000000', image: null, label: 'Select an item', disabled: true }),
      open: () => t()?.open(),
      onChange: (fn) => { listeners.push(fn); },
    },
    itemText: {
      get: () => (t() ? t().getText() : defaultTextColour()),
      set: (hex) => t()?.setText(hex),
      disabled: () => (t() ? t().textDisabled() : true),
      reset: () => t()?.setText(null),
      canReset: () => (t() ? t().canResetText() : false),
    },
    theme: {
      get: () => (t() ? t().getTheme() : null),
      set: (id) => t()?.setTheme(id),
      disabled: () => (t() ? t().themeDisabled() : true),
    },
    itemTransition: {
      get: () => (t() ? t().getTransition() : null),
      set: (name) => t()?.setTransition(name),
      disabled: () => (t() ? t().transitionDisabled() : true),
    },
    attach(next) {
      if (!next) return;
      target = next;
      target.onChange = notify;
      notify();
    },
  };
}

// One "Display settings" toggle and panel per settings slot. `makePanel(slot)`
// builds the panel's view for that slot (or null when the display module is missing).
export function initDisplayStrips(store, makePanel) {
  const strips = [];
  for (const slot of document.querySelectorAll('.settings-slot')) {
    const panel = makePanel(slot)?.el;
    if (!panel) continue;
    const toggle = button('Display settings', 'settings-toggle', () => {
      const open = !store.get().settingsOpen;
      store.set({ settingsOpen: open });
      setFlag('settingsOpen', open);
    });
    slot.append(toggle, panel);
    strips.push({ toggle, panel });
  }
  const draw = (open) => {
    for (const { toggle, panel } of strips) {
      toggle.setAttribute('aria-expanded', open ? 'true' : 'false');
      panel.hidden = !open;
    }
  };
  draw(!!store.get().settingsOpen);
  store.subscribe((state, changed) => {
    if (changed.includes('settingsOpen')) draw(!!state.settingsOpen);
  });
}
