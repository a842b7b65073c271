// The Settings dialog's General page: the colour mode and the updates.
import { el } from '../components/form.js';
import { choiceRow } from '../components/setting-row.js';
import { getThemePref, setThemePref } from '../desktop.js';
import { createUpdateSection } from './update-section.js';

const MODES = [{ value: 'system', label: 'Match system' }, { value: 'light', label: 'Light' }, { value: 'dark', label: 'Dark' }];

export function createGeneralPage(store) {
  const page = el('div', 'settings-page');
  const mode = choiceRow({
    label: 'Colour mode',
    options: MODES,
    value: getThemePref(),
    onChange: (value) => setThemePref(value),
  });
  const appearance = el('section', 'settings-section');
  appearance.append(
    el('h3', 'settings-section-title', 'Appearance'),
    mode.row,
    el('p', 'hint', 'How the control window looks. The output screens use their theme.'),
  );
  const updates = createUpdateSection(store);
  page.append(appearance, updates.el);
  return {
    el: page,
    // After a reset: the choices show what is stored now.
    sync() {
      mode.select.setValue(getThemePref());
      updates.sync();
    },
    dispose: updates.dispose,
  };
}
