// What the printed run sheet and the text export are made of: the content
// levels, the suggested file name and the printed sheet as plain data, so the
// page only turns it into elements. No DOM here.

export const CONTENT = [
  { value: 'outline', label: 'The run sheet only' },
  { value: 'lyrics', label: 'With song lyrics and slide text' },
  { value: 'chords', label: 'With lyrics, chords and slide text' },
];

export const KIND_LABEL = {
  song: 'Song', bible: 'Bible', slide: 'Text', clock: 'Clock', timer: 'Timer',
  image: 'Image', video: 'Video', audio: 'Audio',
};

export const kindLabel = (kind) => (Object.hasOwn(KIND_LABEL, kind) ? KIND_LABEL[kind] : 'Item');

/** The text export's arguments for a content level. */
export function exportOptions(content) {
  return { includeLyrics: content !== 'outline', includeChords: content === 'chords' };
}

/** The file name the save dialog proposes for an event. */
export function fileName(eventName) {
  const base = String(eventName ?? '').replace(/[\\/:*?"<>|]/g, '-').trim();
  return `${base || 'Run sheet'}.txt`;
}

/** Whether ".txt" must still be added to a path the save dialog answered. */
export const lacksTxt = (path) => !String(path).toLowerCase().endsWith('.txt');

// Language codes as the stores keep them; anything else never reaches an attribute.
export const langOrNull = (code) => (typeof code === 'string' && /^[a-z-]{2,8}$/.test(code) ? code : null);

/** The part of a subtitle after its last " · " (the version ids, the clock format, the timer detail). */
export function subtitleDetail(subtitle) {
  const text = String(subtitle ?? '');
  const at = text.lastIndexOf(' \u00b7 ');
  return at < 0 ? null : text.slice(at + 3);
}

/** "key {}" and the author joined by ", ", or null when the song has neither. */
export function songDetails(song) {
  const parts = [];
  if (song?.key) parts.push(`key ${song.key}`);
  if (song?.author) parts.push(song.author);
  return parts.length ? parts.join(', ') : null;
}

const hasChord = (line) => (line?.segments ?? []).some((seg) => seg?.chord);

// One printed line of a song: plain text, or with "chords" a column per segment.
function songLine(line, content) {
  if (content === 'chords' && hasChord(line)) {
    return { segs: line.segments.map((seg) => ({ chord: seg?.chord ?? '', text: seg?.text ?? '' })) };
  }
  return { text: String(line?.text ?? '') };
}

function songBlocks(song, content) {
  const lang = langOrNull(song?.lang);
  return (song?.slides ?? []).map((slide) => ({
    label: slide?.label ?? '',
    lang,
    lines: (slide?.lines ?? [])
      .filter((line) => String(line?.text ?? '').trim() !== '' || hasChord(line))
      .map((line) => songLine(line, content)),
  }));
}

/** The songs a sheet needs loaded: the song ids of items whose song still exists, once each. */
export function songIdsOf(items) {
  const ids = [];
  for (const item of items ?? []) {
    if (item?.kind === 'song' && !item.missing && item.song_id != null && !ids.includes(item.song_id)) ids.push(item.song_id);
  }
  return ids;
}

/**
 * The printed sheet: { title, date, entries: [{ kind, title, lang, details, blocks }] },
 * a block being { label (null for none), lang, lines: [{ text } | { segs: [{ chord, text }] }] }.
 * `songs` maps song ids to the songs as loaded with their key changes.
 */
export function sheetModel({ event, items, songs, content }) {
  const withText = content !== 'outline';
  const entries = (items ?? []).map((item) => {
    const entry = {
      kind: kindLabel(item?.kind),
      title: String(item?.title ?? ''),
      lang: langOrNull(item?.lang),
      details: null,
      blocks: [],
    };
    const song = item?.kind === 'song' && !item.missing ? songs?.get(item.song_id) : null;
    if (song) {
      entry.details = songDetails(song);
      if (withText) entry.blocks = songBlocks(song, content);
    } else if (item?.kind === 'slide') {
      if (withText) {
        const lines = String(item.body ?? '').split('\n').map((text) => ({ text }));
        entry.blocks = [{ label: null, lang: langOrNull(item.lang) ?? 'en', lines }];
      }
    } else if (['bible', 'clock', 'timer'].includes(item?.kind)) {
      entry.details = subtitleDetail(item.subtitle);
    }
    return entry;
  });
  return { title: String(event?.name ?? ''), date: event?.date || null, entries };
}
