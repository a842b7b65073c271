// One row of a slide list: the stanza's coloured tag and hotkey hint, then the lyrics
// with chords above the words and the transliteration beside or below them.
// Everything from data goes in as text.

import { buildColumn } from './columns.js';
import { thumbUrl } from './media.js';
import { createAudioPlayer, createVideoPlayer } from './media-player.js';
import { renderLines } from './render.js';

export function tagKind(label) {
  const l = String(label ?? '').toLowerCase();
  if (l.startsWith('verse')) return 'verse';
  if (l.startsWith('chorus')) return 'chorus';
  if (l === 'pre-chorus' || l === 'prechorus') return 'prechorus';
  if (l === 'bridge') return 'bridge';
  if (l === 'tag') return 'tag';
  if (l === 'intro' || l === 'outro' || l === 'ending') return 'ends';
  return 'custom';
}

export function fromSongSlide(slide, lang) {
  return {
    tag: slide.label ? { text: slide.label, kind: tagKind(slide.label) } : null,
    key: slide.key ?? null,
    lang,
    song: slide,
    columns: [{ text: slide.text, lang, ref: '', translit: slide.translit ?? null }],
  };
}

// Lyric lines are those with words; a line of chords only has none.
const BLANK = /^\p{White_Space}*$/u;
const hasWords = (line) => !BLANK.test(line?.text ?? '');

/**
 * The rows of a slide drawn with its chords beside its Latin reading: each of
 * the slide's lines with the Latin line of its own lyric line (a chord-only
 * line gets none), then the Latin lines left over. Each row is
 * [line index or null, Latin line index or null].
 */
export function chordPairs(lines, latinCount) {
  const rows = [];
  let next = 0;
  (lines || []).forEach((line, i) => rows.push([i, hasWords(line) && next < latinCount ? next++ : null]));
  while (next < latinCount) rows.push([null, next++]);
  return rows;
}

/**
 * The slide of `after` that holds the first line of slide `index` of `before`,
 * when the same song is cut into slides anew (another "Lines per slide"); -1
 * when `after` is empty.
 */
export function resplitIndex(before, index, after) {
  if (!after?.length) return -1;
  let line = 0;
  for (let i = 0; i < Math.min(index, before?.length ?? 0); i++) line += before[i].lines?.length ?? 0;
  let end = 0;
  for (let i = 0; i < after.length; i++) {
    end += after[i].lines?.length ?? 0;
    if (line < end) return i;
  }
  return after.length - 1;
}

function slideHasChord(slide) {
  return (slide?.lines || []).some((line) => (line.segments || []).some((seg) => seg.chord));
}

export function slidesHaveChords(slides) {
  return (slides || []).some((s) => slideHasChord(s?.song ?? s));
}

function div(className, text) {
  const node = document.createElement('div');
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

function span(className, text) {
  const node = document.createElement('span');
  node.className = className;
  node.textContent = text;
  return node;
}

function chordLine(line, lang) {
  const node = div('chord-line');
  if (lang) node.lang = lang;
  for (const seg of line.segments || []) {
    const cell = span('cw', '');
    cell.append(span('chord', seg.chord ?? ''), span('ct', seg.text ?? ''));
    node.append(cell);
  }
  return node;
}

function previewLines(container, lines) {
  renderLines(container, lines, { preview: true });
}

function fillColumns(body, columns, mode, { blankRefs = false } = {}) {
  const holder = div(columns.length >= 2 ? 'cols' : '');
  for (const column of columns) {
    const col = div('col');
    const built = buildColumn(blankRefs ? { ...column, ref: '' } : column, mode);
    previewLines(col, built.lines);
    holder.append(col);
  }
  body.append(holder);
}

function fillSongLyrics(body, slide, lang, mode, showChords) {
  const built = buildColumn({ text: slide.text, lang, ref: '', translit: slide.translit ?? null }, mode);
  const lyric = built.lines.filter((l) => !l.tl);
  const latin = built.lines.filter((l) => l.tl);
  const chords = showChords && mode !== 'only' && slideHasChord(slide);
  const lines = slide.lines || [];

  if (mode === 'both' && latin.length > 0) {
    const rows = chords
      ? chordPairs(lines, latin.length)
      : Array.from({ length: Math.max(lyric.length, latin.length) }, (_, i) => [i, i]);
    for (const [left, right] of rows) {
      const pair = div('pair');
      const l = div('pair-l');
      const r = div('pair-r');
      if (chords) {
        if (lines[left]) l.append(chordLine(lines[left], lang));
      } else if (lyric[left]) {
        previewLines(l, [lyric[left]]);
      }
      if (latin[right]) renderLines(r, [{ ...latin[right], first: false }], { preview: true });
      pair.append(l, r);
      body.append(pair);
    }
    return;
  }
  if (!chords) {
    previewLines(body, built.lines);
    return;
  }
  for (const line of lines) body.append(chordLine(line, lang));
}

// The body of a media item's row: a player, or the picture that shows it.
function fillMedia(body, slide) {
  const repeat = !!slide.item?.repeat;
  const onRepeat = slide.setRepeat ?? null;
  if (slide.audio) {
    body.append(createAudioPlayer(slide.audio, { repeat, onRepeat }).el);
    return;
  }
  if (slide.media.kind === 'video') {
    const autoplay = slide.item?.autoplay !== false;
    body.append(createVideoPlayer(slide.media, { start: slide.start ?? null, autoplay, repeat, onRepeat }).el);
    return;
  }
  const img = document.createElement('img');
  img.className = 'slide-media-thumb';
  img.alt = '';
  img.draggable = false;
  const url = thumbUrl(slide.media);
  if (url) img.src = url;
  if (slide.start) img.addEventListener('click', () => slide.start());
  body.append(img);
}

function fillHead(row, slide, index) {
  const head = div('slide-head');
  if (slide.tag) head.append(span(`tag tag-${slide.tag.kind}`, slide.tag.text));
  else head.append(span('num', String(index + 1)));
  if (slide.key) {
    const hint = span('key', `[${slide.key}]`);
    hint.title = `Press ${slide.key} to show this slide`;
    head.append(hint);
  }
  row.append(head);
}

export function renderSlideRow(row, slide, index, display, showChords) {
  const mode = display?.translit ?? 'off';
  row.replaceChildren();
  if (slide.verse !== undefined && slide.verse !== null) {
    row.classList.add('verse');
    row.append(span('num', String(slide.verse)));
    const cols = div('cols');
    for (const column of slide.columns || []) {
      const col = div('col');
      previewLines(col, buildColumn({ ...column, ref: '' }, mode).lines);
      cols.append(col);
    }
    row.append(cols);
    return;
  }
  row.classList.add('slide');
  fillHead(row, slide, index);
  const body = div('text');
  if (slide.audio || slide.media) {
    fillMedia(body, slide);
  } else if (slide.summary !== undefined && slide.summary !== null) {
    body.textContent = slide.summary;
  } else if (slide.song) {
    fillSongLyrics(body, slide.song, slide.lang, mode, !!showChords);
  } else {
    fillColumns(body, slide.columns || [], mode, { blankRefs: true });
  }
  row.append(body);
}
