// The run sheet's Print dialog: print it (the system print dialog, which also
// saves a PDF) or save it as a text file. The printed sheet is built into the
// page's hidden "print-sheet" element, which the print style sheet makes the
// only thing on paper; it is emptied again once the printing is over.
import * as api from './api.js';
import { el, errorLine, field } from './components/form.js';
import { openModal } from './components/modal.js';
import { createSelect } from './components/select.js';
import { reportError } from './error-log.js';
import {
  CONTENT, exportOptions, fileName, lacksTxt, sheetModel, songIdsOf,
} from './run-sheet-model.js';
import { allTransposes, getTranspose } from './transpose.js';

const HINT = 'Print opens the system print dialog, where you can also choose Save as PDF. '
  + 'Songs use the key chosen for them in the song list.';
const TEXT_FILTER = { name: 'Text file', extensions: ['txt'] };

const errorText = (error) => (error instanceof Error ? error.message : String(error ?? 'Unknown error'));

function withLang(node, lang) {
  if (lang) node.setAttribute('lang', lang);
  return node;
}

function lineNode(line, lang) {
  if (!line.segs) return withLang(el('div', 'print-line', line.text), lang);
  const node = withLang(el('div', 'print-line has-chords'), lang);
  for (const seg of line.segs) {
    const column = el('span', 'print-seg');
    column.append(el('span', 'print-chord', seg.chord), el('span', 'print-words', seg.text));
    node.append(column);
  }
  return node;
}

/** Fills `sheet` with the printed run sheet of the model, replacing what was there. */
export function drawSheet(sheet, model) {
  const list = el('ol', 'print-items');
  for (const entry of model.entries) {
    const item = el('li', 'print-item');
    const head = el('div', 'print-item-head');
    head.append(el('span', 'print-kind', entry.kind), withLang(el('span', 'print-title', entry.title), entry.lang));
    if (entry.details) head.append(el('span', 'print-details', entry.details));
    item.append(head);
    for (const block of entry.blocks) {
      const stanza = el('div', 'print-stanza');
      if (block.label != null) stanza.append(el('div', 'print-label', block.label));
      for (const line of block.lines) stanza.append(lineNode(line, block.lang));
      item.append(stanza);
    }
    list.append(item);
  }
  const parts = [el('h1', null, model.title)];
  if (model.date) parts.push(el('div', 'print-date', model.date));
  sheet.replaceChildren(...parts, list);
}

// Every song of the sheet with its chosen key; the first failure rejects.
async function loadSongs(items) {
  const ids = songIdsOf(items);
  const songs = await Promise.all(ids.map((id) => api.getSong(id, { transpose: getTranspose(id) })));
  return new Map(ids.map((id, i) => [id, songs[i]]));
}

export function openRunSheetExport({ event, items, error = null, content: initial = 'lyrics' }) {
  let content = CONTENT.some((c) => c.value === initial) ? initial : 'lyrics';
  let busy = false;
  const status = el('div', 'status-text export-status');
  status.setAttribute('role', 'status');
  const problem = errorLine();
  const include = createSelect({ label: 'What to include', onChange: (value) => { content = value; } });
  include.setOptions(CONTENT.map(({ value, label }) => ({ value, label })));
  include.setValue(content);

  // One action at a time; each starts with a clean status and error line.
  const run = (action) => async (close) => {
    if (busy) return;
    busy = true;
    status.textContent = '';
    problem.textContent = '';
    try {
      await action(close);
    } catch (e) {
      problem.textContent = errorText(e);
    } finally {
      busy = false;
    }
  };

  const saveText = async () => {
    const chosen = await api.chooseSavePath({ defaultPath: fileName(event.name), filters: [TEXT_FILTER] });
    if (!chosen) return;
    // The dialog asked about the name it was given; the name with ".txt" is asked about here.
    const path = lacksTxt(chosen) ? await api.savePathWithExtension(String(chosen), 'txt') : String(chosen);
    if (!path) return;
    const { includeLyrics, includeChords } = exportOptions(content);
    const text = await api.exportRunSheetText(event.id, includeLyrics, includeChords, allTransposes());
    await api.saveTextFile(path, text);
    status.textContent = 'Saved.';
  };

  const print = async (close) => {
    // Loaded before the dialog goes, so a failure is still seen here.
    const songs = await loadSongs(items);
    close();
    const sheet = document.getElementById('print-sheet');
    drawSheet(sheet, sheetModel({ event, items, songs, content }));
    try {
      await api.printPage();
    } catch (e) {
      reportError(e, 'print');
      openRunSheetExport({ event, items, content, error: errorText(e) });
    } finally {
      sheet.replaceChildren();
    }
  };

  return openModal({
    title: `Print or save "${event.name}"`,
    build(body) {
      body.append(field('Include', null, include.el), el('p', 'hint', HINT), status, problem);
      if (error) problem.textContent = error;
    },
    actions: [
      { label: 'Close' },
      { label: 'Save as text file', onClick: run(saveText) },
      { label: 'Print or save as PDF', primary: true, onClick: run(print) },
    ],
  });
}
