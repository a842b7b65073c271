// The Settings dialog's "Updates" section: the running version, the automatic
// check, a check on request and the newer version the store knows of.
import { checkForUpdates as checkNow, autoCheckOn, setAutoCheck } from '../updates.js';
import { getAppVersion, openDownload } from '../api.js';
import { button, el, errorLine } from '../components/form.js';
import { choiceRow, settingRow } from '../components/setting-row.js';
import { SITE } from '../site.js';

const AUTO_OPTIONS = [{ value: 'on', label: 'Once a day' }, { value: 'off', label: 'Never' }];
const errorText = (error) => (error instanceof Error ? error.message : String(error ?? 'Unknown error'));

/**
 * The one line a check's answer gives; a newer version shows as its box instead.
 * A failure other than no answer at all reads as the back end says what happened.
 */
export function resultLine(result, site = SITE) {
  switch (result?.state) {
    case 'current': return `You are up to date (version ${result.info?.current ?? ''}).`;
    case 'none': return 'No update has been published yet.';
    case 'offline': {
      const message = String(result.message ?? '').trim();
      if (message === '' || message === `Could not reach ${site}.`) {
        return `Could not reach ${site}. Check the internet connection and try again.`;
      }
      return message;
    }
    default: return null;
  }
}

function newerVersionBox(info) {
  const box = el('div', 'update-box');
  const head = el('p', 'update-head');
  head.append(el('strong', null, `Version ${info.version} is available`));
  if (info.released) head.append(' ', el('span', 'dim', `(${info.released})`));
  box.append(head);
  if (info.notes) box.append(el('p', 'update-notes', info.notes));
  box.append(el('p', 'hint',
    'Close VesperLumen, then open the downloaded file. Your songs, events, themes and settings are kept.'));
  const link = info.download ?? info.page;
  if (link) {
    const failure = errorLine();
    box.append(button('Download', 'btn primary', async () => {
      failure.textContent = '';
      try {
        await openDownload(link);
      } catch (error) {
        failure.textContent = errorText(error);
      }
    }), failure);
  }
  return box;
}

export function createUpdateSection(store) {
  const section = el('section', 'settings-section');
  const version = el('span', 'app-version');
  getAppVersion().then((v) => { version.textContent = `VesperLumen ${v}`; }, () => {});
  const auto = choiceRow({
    label: 'Automatic check',
    choiceLabel: 'Check for updates automatically',
    options: AUTO_OPTIONS,
    value: autoCheckOn() ? 'on' : 'off',
    onChange: (value) => setAutoCheck(value === 'on'),
  });
  const line = el('p', 'hint update-line');
  const newer = el('div', 'update-newer');
  const status = el('div', 'update-status');
  status.setAttribute('role', 'status');
  status.append(line, newer);

  const showNewer = () => {
    const info = store.get().update;
    newer.replaceChildren(...(info ? [newerVersionBox(info)] : []));
  };
  const check = button('Check for updates', 'btn', async () => {
    check.disabled = true;
    line.textContent = 'Checking…';
    newer.replaceChildren();
    const result = await checkNow(store);
    line.textContent = resultLine(result) ?? '';
    showNewer();
    check.disabled = false;
  });
  const buttons = el('div', 'button-row');
  buttons.append(check);

  section.append(
    el('h3', 'settings-section-title', 'Updates'),
    settingRow('Version', version),
    auto.row,
    el('p', 'hint', `Reads one small file from ${SITE}, once a day when the app starts, and tells you if a newer `
      + 'version is out. Nothing else is sent, and nothing is installed without you.'),
    buttons,
    status,
  );
  showNewer();
  // A check that ends while the dialog is open (the one at start) shows here too.
  const stop = store.subscribe((_, changed) => {
    if (changed.includes('update')) showNewer();
  });
  return {
    el: section,
    sync: () => auto.select.setValue(autoCheckOn() ? 'on' : 'off'),
    dispose: stop,
  };
}
