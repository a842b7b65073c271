// The song editor's stanza cards as data: kinds and their stored labels, cards
// from parsed slides and back to stanzas for the composer, numbering and hints,
// what of a card the lyric format would not give back, and what a switch from
// the text to the cards would leave out. No DOM here.

export const KINDS = [
  { id: 'verse', menu: 'Verse', label: 'Verse' },
  { id: 'chorus', menu: 'Chorus', label: 'Chorus' },
  { id: 'prechorus', menu: 'Pre-chorus', label: 'Pre-Chorus' },
  { id: 'bridge', menu: 'Bridge', label: 'Bridge' },
  { id: 'tag', menu: 'Tag', label: 'Tag' },
  { id: 'intro', menu: 'Intro', label: 'Intro' },
  { id: 'outro', menu: 'Outro', label: 'Outro' },
  { id: 'ending', menu: 'Ending', label: 'Ending' },
  { id: 'custom', menu: 'Custom', label: null },
  { id: 'none', menu: 'No label', label: null },
];

// The hotkeys the parser derives from a label, shown as the hint of an empty box.
export const DEFAULT_KEYS = { chorus: 'c', prechorus: 'p', bridge: 'b', tag: 't', intro: 'i', outro: 'o', ending: 'e' };

export const ROOTS = ['C', 'C#', 'Db', 'D', 'Eb', 'E', 'F', 'F#', 'G', 'Ab', 'A', 'Bb', 'B'];
export const QUALITIES = [
  ['', 'Major'], ['m', 'Minor'], ['7', '7'], ['m7', 'Minor 7'], ['maj7', 'Major 7'], ['sus4', 'Sus 4'],
  ['sus2', 'Sus 2'], ['6', '6'], ['add9', 'Add 9'], ['dim', 'Diminished'], ['aug', 'Augmented'],
].map(([suffix, label]) => ({ suffix, label }));

const NAMED_KINDS = new Set(['chorus', 'bridge', 'tag', 'intro', 'outro', 'ending']);

/** The kind (and custom name) a stored or parsed label stands for. */
export function kindOfLabel(label) {
  if (label == null || label === '') return { kind: 'none', custom: '' };
  const lower = String(label).toLowerCase();
  if (lower === 'verse' || /^verse [0-9]+$/.test(lower)) return { kind: 'verse', custom: '' };
  if (lower === 'pre-chorus' || lower === 'prechorus') return { kind: 'prechorus', custom: '' };
  if (NAMED_KINDS.has(lower)) return { kind: lower, custom: '' };
  return { kind: 'custom', custom: String(label) };
}

export function newCard(kind = 'verse') {
  return { kind, custom: '', hotkey: '', lyrics: '', translit: '', open: false };
}

/** The label a card is saved with; null for no label. */
export function storedLabel(card) {
  if (card.kind === 'custom') return card.custom.trim() || null;
  return KINDS.find((k) => k.id === card.kind)?.label ?? null;
}

// Only explicit hotkeys come back: derived ones stay derived.
function cardFromSlide(slide, unlabelled) {
  const { kind, custom } = slide.label == null ? { kind: unlabelled, custom: '' } : kindOfLabel(slide.label);
  const translit = slide.translit ?? '';
  return { kind, custom, hotkey: slide.custom_key ?? '', lyrics: slide.raw ?? '', translit, open: translit !== '' };
}

/** The cards of a song's slides; no slide gives one empty Verse card. */
export function cardsFromSlides(slides) {
  const cards = (slides ?? []).map((slide) => cardFromSlide(slide, 'none'));
  return cards.length ? cards : [newCard()];
}

/** The cards a pasted song splits into: an unlabelled slide becomes a verse. */
export function pastedCards(slides) {
  return (slides ?? []).map((slide) => cardFromSlide(slide, 'verse'));
}

/** Equal for two cards that show the same thing, whatever the automatic transliteration. */
export function sameCardKey(card) {
  return JSON.stringify([card.kind, card.custom, card.hotkey, card.lyrics, card.translit, card.open]);
}

/** The stanzas the composer and the song commands take. */
export function cardsToStanzas(cards) {
  return cards.map((card) => ({
    label: storedLabel(card),
    key: card.hotkey.trim() || null,
    lyrics: card.lyrics,
    translit: card.translit === '' ? null : card.translit,
  }));
}

/** Each card's verse number (every verse card counts, an empty one too), else null. */
export function verseNumbers(cards) {
  let n = 0;
  return cards.map((card) => (card.kind === 'verse' ? ++n : null));
}

/** The hint of an empty hotkey box. */
export function keyHint(kind, verseNumber) {
  if (kind === 'verse') return verseNumber != null && verseNumber <= 9 ? String(verseNumber) : '';
  return DEFAULT_KEYS[kind] ?? '';
}

export const isBlank = (text) => String(text ?? '').trim() === '';

export function cardsHaveLyrics(cards) {
  return cards.some((card) => !isBlank(card.lyrics));
}

/** A pasted text holding a blank line is a whole song, to be split into cards. */
export function pasteIsSong(text) {
  return /\n[ \t]*\n/.test(String(text ?? '').replace(/\r\n/g, '\n'));
}

/** A card's lyrics as one block for its automatic transliteration. */
export function translitSource(lyrics) {
  return String(lyrics ?? '').replace(/\n[ \t]*\n/g, '\n');
}

/** The automatic transliteration of parsed slides, line by line. */
export function autoTranslitOf(slides, transliterate) {
  return (slides ?? []).map((slide) => slide.text).join('\n').split('\n')
    .filter((line) => !isBlank(line))
    .map((line) => transliterate(line))
    .join('\n');
}

/** Rows of a growing text box: its lines and one more, 3 to 14. */
export function boxRows(text) {
  return Math.min(14, Math.max(3, String(text ?? '').split('\n').length + 1));
}

// The parser's white space (Unicode White_Space), which JavaScript's \s does not match exactly.
const WHITE = '\\t\\n\\v\\f\\r \\u0085\\u00A0\\u1680\\u2000-\\u200A\\u2028\\u2029\\u202F\\u205F\\u3000';
const BLANK_LINE = new RegExp(`^[${WHITE}]*$`);
const LEADING_WHITE = new RegExp(`^[${WHITE}]+`);

// A line that carries something the slides should keep: not blank, and not a
// transliteration marker with nothing after it.
function carriesText(line) {
  if (BLANK_LINE.test(line)) return false;
  const start = line.replace(LEADING_WHITE, '');
  return !(start.startsWith('~') && BLANK_LINE.test(start.slice(1)));
}

/**
 * How many lines of a song text the slides parsed from it leave out: a header
 * with no lyrics to label, or transliteration lines of a block without lyrics.
 * Every kept line is a lyric line, a kept transliteration line or the one header
 * of a labelled slide, so the difference of the counts is what would be lost.
 */
export function droppedLineCount(text, slides) {
  const written = String(text ?? '').split('\n').filter(carriesText).length;
  let kept = 0;
  for (const slide of slides ?? []) {
    kept += String(slide.raw ?? '').split('\n').length;
    if (slide.translit != null && slide.translit !== '') kept += slide.translit.split('\n').length;
    if (slide.label != null) kept += 1;
  }
  return Math.max(0, written - kept);
}

// Refusals of what the lyric format cannot give back as the operator typed it.
export const TILDE_LINE = 'A line that starts with ~ would become a transliteration. '
  + 'Put it in the transliteration box, or start the line with another character.';
export const HASH_LINE = 'A first line that starts with # would become the name of the slide. '
  + 'Choose a slide type, or start the line with another character.';
export const BAD_HOTKEY = 'The hotkey must be a letter or a digit.';

const TRIM_WHITE = new RegExp(`^[${WHITE}]+|[${WHITE}]+$`, 'g');
const trimWhite = (text) => text.replace(TRIM_WHITE, '');
const HOTKEY = /^[\p{Alphabetic}\p{N}]$/u;

// Whether the parser would read this first line of a block as its header.
function readsAsHeader(line) {
  const trimmed = trimWhite(line);
  if (!trimmed.startsWith('#')) return false;
  const rest = trimWhite(trimmed.slice(1));
  const at = rest.lastIndexOf('@');
  return at < 0 ? rest !== '' : trimWhite(rest.slice(0, at)) !== '';
}

/**
 * What of a card would not come back as typed once it is lyric text: a lyric
 * line read as a transliteration, a first line read as the slide's name, a
 * hotkey the parser ignores. Answers { field: 'lyrics' | 'hotkey', text } or null.
 */
export function cardProblem(card) {
  const lines = String(card.lyrics ?? '').split('\n').filter((line) => !BLANK_LINE.test(line));
  if (lines.some((line) => line.replace(LEADING_WHITE, '').startsWith('~'))) return { field: 'lyrics', text: TILDE_LINE };
  const labelled = storedLabel(card) != null;
  if (!labelled && lines.length && readsAsHeader(lines[0])) return { field: 'lyrics', text: HASH_LINE };
  const key = trimWhite(card.hotkey ?? '');
  if (labelled && key !== '' && !HOTKEY.test(key)) return { field: 'hotkey', text: BAD_HOTKEY };
  return null;
}
