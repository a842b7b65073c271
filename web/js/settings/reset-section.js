// The Settings dialog's resets: the themes, the other settings, or both. Each
// asks first and says what changes; songs, Bibles, events and media are never touched.
import { confirmDialog, button, el } from '../components/form.js';
import { openModal } from '../components/modal.js';
import { resetSettings, resetThemes } from '../reset.js';

const THEMES_TEXT = 'All themes go back to the originals, the built-in themes that came with the app. Custom '
  + 'themes and your edits are deleted, and events and run-sheet items that used a theme go back to the default theme.';
const SETTINGS_TEXT = 'The default background, the background fade, the fonts by language, Auto-live, the Chords '
  + 'toggle, light or dark mode, pane sizes, the languages you added, and which event was used last.';
const KEPT_TEXT = 'Songs, the Bible, events and run sheets, and imported media are never touched. Each item\'s own '
  + 'background, text colour and transition stay as they are.';

const errorText = (error) => (error instanceof Error ? error.message : String(error ?? 'Unknown error'));

export const RESETS = [
  { title: 'Themes', hint: 'Put the themes back to how they came.', label: 'Reset themes', text: THEMES_TEXT,
    run: (store) => resetThemes(store) },
  { title: 'Other settings', hint: 'Put display and layout preferences back to the start.', label: 'Reset settings',
    text: SETTINGS_TEXT, run: (store) => resetSettings(store) },
  { title: 'Both', hint: 'A factory reset of how the app looks and behaves, keeping all your data.',
    label: 'Reset themes and settings', text: `${THEMES_TEXT} ${SETTINGS_TEXT}`,
    run: async (store) => {
      await resetThemes(store);
      resetSettings(store);
    } },
];

function ask(entry) {
  return confirmDialog({
    openModal,
    title: entry.label,
    confirmLabel: 'Reset',
    build: (body) => {
      const will = el('p');
      will.append(el('strong', null, 'Will be reset: '), entry.text);
      const kept = el('p');
      kept.append(el('strong', null, 'Not touched: '), KEPT_TEXT);
      body.append(will, kept);
    },
  });
}

/** `afterReset()` lets the dialog's other pages show the stored choices again. */
export function createResetSection(store, afterReset) {
  const section = el('section', 'settings-section');
  const status = el('p', 'hint reset-status');
  status.setAttribute('role', 'status');
  section.append(
    el('h3', 'settings-section-title', 'Reset'),
    el('p', 'hint', 'Each reset asks first and says what changes. Songs, the Bible, events and media are never touched.'),
  );
  for (const entry of RESETS) {
    const row = el('div', 'reset-entry');
    const text = el('div', 'reset-text');
    text.append(el('div', 'reset-title', entry.title), el('div', 'hint', entry.hint));
    row.append(text, button(entry.label, 'btn', async () => {
      status.textContent = '';
      if (!(await ask(entry))) return;
      try {
        await entry.run(store);
      } catch (error) {
        status.textContent = errorText(error);
        return;
      }
      afterReset();
      status.textContent = 'Done.';
    }));
    section.append(row);
  }
  section.append(status);
  return section;
}
