// The installed Bible versions shared by every view, the version picker, the
// Bibles dialog (download, update, removal) and the notice shown while no
// Bible is installed. The list is one array, changed in place only, so every
// holder sees the new contents; "bible-versions" tells them it changed.
import { bibleVersions, downloadBible, listen, remoteBibles, removeBible } from './api.js';
import { button, confirmDialog, el, languageName } from './components/form.js';
import { createListbox } from './components/listbox.js';
import { openModal } from './components/modal.js';
import { createSelect } from './components/select.js';
import { reportError } from './error-log.js';
import {
  MAX_VERSIONS, canRemove, downloadLabel, libraryRows, progressText, rowState,
} from './bible-rules.js';

const OFFLINE_TEXT = 'Could not reach the online list. Downloaded Bibles still work.';
const errorText = (error) => (error instanceof Error ? error.message : String(error ?? 'Unknown error'));

export async function refreshVersions(versions) {
  const fresh = await bibleVersions();
  versions.splice(0, versions.length, ...(Array.isArray(fresh) ? fresh : []));
  window.dispatchEvent(new Event('bible-versions'));
}

const versionOptions = (versions) => versions.map((v) => ({
  value: v.id, label: v.abbr, short: v.abbr, sub: v.name, lang: v.lang,
}));

export function createVersionSelect({ versions, onChange, live = false }) {
  const select = createSelect({ label: 'Bible versions (choose up to three)', multi: true, max: MAX_VERSIONS, onChange });
  select.setOptions(versionOptions(versions));
  if (live) window.addEventListener('bible-versions', () => select.setOptions(versionOptions(versions)));
  return select;
}

function rowNode(row, item, state) {
  row.classList.add('bible-row');
  row.append(
    el('span', 'bible-abbr', item.abbr),
    el('span', 'bible-name', `${item.name} (${languageName(item.lang)})`),
    el('span', 'bible-state', state),
  );
}

export function openBibleDownloads(versions) {
  let remote = null;
  let downloading = null;
  let progress = '';
  let open = true;
  let stopListening = null;
  let statusLine = null;
  let list = null;
  let downloadBtn = null;
  let removeBtn = null;

  const rows = () => libraryRows(versions, remote);
  const setStatus = (text) => {
    if (open && statusLine) statusLine.textContent = text;
  };

  function showButtons() {
    const row = list.selectedItem;
    const label = downloadLabel(row);
    downloadBtn.hidden = label == null;
    if (label) downloadBtn.textContent = label;
    removeBtn.hidden = !canRemove(row);
    downloadBtn.disabled = downloading != null;
    removeBtn.disabled = downloading != null;
  }

  function redraw() {
    if (!open) return;
    const chosen = list.selectedItem?.id ?? null;
    const next = rows();
    list.setItems(next);
    const at = next.findIndex((r) => r.id === chosen);
    if (next.length) list.select(at >= 0 ? at : 0, { notify: false });
    showButtons();
  }

  async function download(row) {
    if (!row || downloading != null || downloadLabel(row) == null) return;
    downloading = row.id;
    progress = '';
    setStatus('');
    redraw();
    try {
      await downloadBible(row.id);
      await refreshVersions(versions);
    } catch (error) {
      setStatus(errorText(error));
    } finally {
      downloading = null;
      redraw();
    }
  }

  async function remove(row) {
    if (!canRemove(row) || downloading != null) return;
    const yes = await confirmDialog({
      openModal,
      title: 'Remove Bible',
      build: (body) => body.append(el('p', null,
        `Remove ${row.name}? Events that use it will need another version. You can download it again later.`)),
      confirmLabel: 'Remove',
    });
    if (!yes) return;
    try {
      await removeBible(row.id);
      await refreshVersions(versions);
      setStatus('');
    } catch (error) {
      setStatus(errorText(error));
    }
    redraw();
  }

  function onProgress({ payload }) {
    if (!open || payload?.id !== downloading) return;
    progress = progressText(Number(payload.done) || 0, Number(payload.total) || 0);
    redraw();
  }

  openModal({
    title: 'Bibles',
    actions: [{ label: 'Close', primary: true, onClick: (close) => close() }],
    onClose: () => {
      open = false;
      stopListening?.();
      list?.destroy();
    },
    build: (body) => {
      body.classList.add('bible-library');
      list = createListbox({
        label: 'Bibles',
        getLabel: (row) => row.abbr,
        renderRow: (row, item) => rowNode(row, item, rowState(item, downloading, progress)),
        onSelect: () => showButtons(),
        onActivate: (row) => { download(row); },
      });
      downloadBtn = button('Download', 'btn', () => download(list.selectedItem));
      removeBtn = button('Remove', 'btn danger', () => remove(list.selectedItem));
      const tools = el('div', 'bible-library-tools');
      tools.append(downloadBtn, removeBtn);
      statusLine = el('div', 'status-line bible-library-status');
      statusLine.setAttribute('role', 'status');
      body.append(el('p', 'hint', 'Downloaded Bibles work offline.'), list.el, tools, statusLine);
      redraw();
    },
  });

  Promise.resolve(listen('bible:progress', onProgress)).then((stop) => {
    if (open) stopListening = stop;
    else stop?.();
  }, (error) => reportError(error, 'bible downloads'));

  setStatus('Checking for more Bibles');
  remoteBibles().then((list_) => {
    if (!open) return;
    remote = Array.isArray(list_) ? list_ : [];
    setStatus('');
    redraw();
  }, () => setStatus(OFFLINE_TEXT));
}

export function createNoBibleNotice(versions) {
  const notice = el('div', 'no-bible-notice');
  notice.append(
    el('h2', 'no-bible-title', 'No Bible installed'),
    el('p', 'hint', 'Download a Bible to read and show verses. It works offline afterwards.'),
    button('Download a Bible', 'btn primary', () => openBibleDownloads(versions)),
  );
  return notice;
}
