// The Settings dialog: what is set once rather than during a service. Pages are
// built the first time their tab is chosen and kept while the dialog is open.
import { button, el } from './components/form.js';
import { openModal } from './components/modal.js';
import { createTabs } from './components/tabs.js';
import { createOutputSettings } from './display.js';
import { createDiagnosticsSection } from './error-log.js';
import { createFontsPage } from './settings/fonts-page.js';
import { createGeneralPage } from './settings/general-page.js';
import { createResetSection } from './settings/reset-section.js';

const TABS = [
  { id: 'general', label: 'General' },
  { id: 'output', label: 'Output' },
  { id: 'fonts', label: 'Fonts' },
  { id: 'bibles', label: 'Bibles' },
  { id: 'problems', label: 'Problems & reset' },
];

let open = false;

function section(title, ...content) {
  const node = el('section', 'settings-section');
  node.append(el('h3', 'settings-section-title', title), ...content);
  return node;
}

function page(...content) {
  const node = el('div', 'settings-page');
  node.append(...content);
  return node;
}

/** Opens the dialog; while one is open a second request does nothing. */
export function showSettings({ store, versions = [], use = () => null }) {
  if (open) return;
  open = true;
  const general = createGeneralPage(store);
  const openBibleDownloads = use('bible-library', 'openBibleDownloads');
  const builders = {
    output: () => page(section('Slides',
      el('p', 'hint', 'Slide transition, speed and next-slide lines are set per theme, in the Themes tab.')),
    section('Background', createOutputSettings(store))),
    fonts: () => createFontsPage({ store, versions }).el,
    bibles: () => {
      const manage = button('Manage Bibles', 'btn', () => openBibleDownloads?.(versions));
      manage.disabled = !openBibleDownloads;
      return page(section('Bible versions', el('p', 'hint', 'Download more Bibles, or remove ones you do not use.'),
        manage));
    },
    problems: () => page(createDiagnosticsSection(), createResetSection(store, () => general.sync())),
  };
  const pages = new Map([['general', general.el]]);
  let holder = null;

  function show(id) {
    if (!pages.has(id)) pages.set(id, builders[id]());
    holder.replaceChildren(pages.get(id));
  }

  const tabs = createTabs({ label: 'Settings sections', tabs: TABS, value: 'general', onChange: show });
  tabs.el.classList.add('settings-tabs');
  openModal({
    title: 'Settings',
    wide: true,
    actions: [{ label: 'Close', primary: true, onClick: (close) => close() }],
    build: (body) => {
      holder = el('div', 'settings-holder');
      body.append(tabs.el, holder);
      show('general');
    },
    onClose: () => {
      general.dispose();
      open = false;
    },
  });
}
