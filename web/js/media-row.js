// What every list of library files shares: the list row, the grid card, the art
// that stands in for an audio file's thumbnail, and the two import entry points
// that keep only the kinds a place can use. Names go in as text.
import { el } from './components/form.js';
import { icon } from './icons.js';
import { ALL_KINDS, describeMedia, importFromPaths, pickMediaFiles, thumbUrl } from './media.js';
import { afterNextFrame } from './next-frame.js';

const KIND_WORDS = { image: 'images', video: 'videos', audio: 'audio files' };

export function audioArt() {
  const art = el('span', 'audio-art');
  art.append(icon('music', 18));
  return art;
}

// Not lazy: the list and the grid draw only what is in view, and a lazy picture
// in a row or card they move may never load. Asked for once the new rows are
// drawn: starting each load takes the page a while, and the picture comes a
// frame or more later in any case.
function picture(className, m) {
  const img = el('img', className);
  img.alt = '';
  img.draggable = false;
  const url = thumbUrl(m);
  if (url) afterNextFrame(() => { img.src = url; });
  return img;
}

export function renderMediaRow(row, m) {
  row.append(
    m.kind === 'audio' ? audioArt() : picture('thumb', m),
    el('span', 'grow', m.name),
    el('span', 'dim', describeMedia(m)),
  );
}

export function renderMediaCell(cell, m) {
  const art = el('div', 'cell-art');
  if (m.kind === 'audio') {
    art.classList.add('cell-audio');
    art.append(icon('music', 28));
  } else {
    art.append(picture('', m));
    if (m.kind === 'video') {
      const badge = el('span', 'cell-badge');
      badge.append(icon('play', 10));
      art.append(badge);
    }
  }
  cell.append(art, el('div', 'cell-name', m.name));
  cell.title = m.name;
}

/** The note for records that came in but are of no use here. */
export function leftOutNote(kinds) {
  const words = ALL_KINDS.filter((k) => kinds.includes(k)).map((k) => KIND_WORDS[k]);
  return `Only ${words.join(' and ')} can be used here. The others were added to the Media library.`;
}

const errorText = (error) => String(error?.message ?? error);

/**
 * Imports the paths and resolves to the records of the wanted kinds. onStatus
 * gets every note at once at the end; a failing import command is a note too.
 */
export async function importIntoLibrary({ store, paths, kinds = ALL_KINDS, onStatus = () => {} }) {
  const notes = [];
  let kept = [];
  try {
    const records = await importFromPaths(paths, store, (text) => notes.push(text));
    kept = records.filter((m) => kinds.includes(m.kind));
    if (kept.length < records.length) notes.push(leftOutNote(kinds));
  } catch (error) {
    notes.push(`The files could not be imported: ${errorText(error)}`);
  }
  onStatus(notes.join(' '));
  return kept;
}

export async function chooseAndImport({ store, kinds = ALL_KINDS, onStatus = () => {} }) {
  onStatus('');
  let paths;
  try {
    paths = await pickMediaFiles(kinds);
  } catch (error) {
    onStatus(`The file chooser could not be opened: ${errorText(error)}`);
    return [];
  }
  if (!paths.length) return [];
  return importIntoLibrary({ store, paths, kinds, onStatus });
}
