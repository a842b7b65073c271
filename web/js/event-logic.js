// What the Events tab decides without the page: where a step lands, what comes
// next for the stage screens, the timers' arithmetic, what an item shows on the
// screens, and the small texts of the run sheet and its dialogs.
import { countdownRanOut } from './stage/widget-time.js';

// The pill of each kind in the run sheet: its text and its colour class "tag-{kind}".
export const KIND_TAG = Object.freeze({
  song: { text: 'Song', kind: 'verse' },
  bible: { text: 'Bible', kind: 'bridge' },
  slide: { text: 'Text', kind: 'chorus' },
  clock: { text: 'Clock', kind: 'ends' },
  timer: { text: 'Timer', kind: 'ends' },
  image: { text: 'Image', kind: 'verse' },
  video: { text: 'Video', kind: 'bridge' },
  audio: { text: 'Audio', kind: 'ends' },
});

export const ADD_KINDS = Object.freeze([
  ['song', 'Song'], ['bible', 'Bible passage'], ['slide', 'Text slide'], ['clock', 'Clock'],
  ['timer', 'Timer'], ['image', 'Image'], ['video', 'Video'], ['audio', 'Audio'],
]);

export const MEDIA_KINDS = Object.freeze(['image', 'video', 'audio']);

export const plural = (n, word) => `${n} ${word}${n === 1 ? '' : 's'}`;
export const itemCount = (n) => plural(Number(n) || 0, 'item');

/** Whether a text can stand as a language code of a song or item: 2 to 8 of a to z and "-". */
export const isLangCode = (code) => typeof code === 'string' && /^[a-z-]{2,8}$/.test(code);

/** Marks `node` as written in `code`, when that is a language code. */
export function setLang(node, code) {
  if (isLangCode(code)) node.setAttribute('lang', code);
  else node.removeAttribute('lang');
}

const pad2 = (n) => String(n).padStart(2, '0');

/** The local date as YYYY-MM-DD. */
export function today(now = new Date()) {
  return `${String(now.getFullYear()).padStart(4, '0')}-${pad2(now.getMonth() + 1)}-${pad2(now.getDate())}`;
}

// ---- Live keys ---------------------------------------------------------------

export const liveKeyOf = (itemId, index) => `${itemId}:${index}`;

/** The item id of an event slide that is live, else null. */
export function liveItemId(live) {
  if (live?.kind !== 'event' || typeof live.key !== 'string') return null;
  const id = Number(live.key.slice(0, live.key.indexOf(':')));
  return Number.isSafeInteger(id) ? id : null;
}

// ---- Stepping ----------------------------------------------------------------

/** Audio slides only play in the control window: stepping passes over them. */
export const steppable = (slide) => !!slide && !slide.audio;

/**
 * Where a step lands, as { item, slide }, or null at either end of the run sheet.
 * The first candidate is slide `start` of item `item`; from there it moves in
 * direction `dir` (1 or -1) over audio slides and on into the neighbouring items
 * (their first or last slide), skipping items without a slide to show.
 * `slidesAt(i)` gives the slides of item i, or undefined while they are not
 * loaded: the answer is then { pending: i }, to be asked again once they are.
 */
export function findStep({ count, slidesAt, item, start, dir }) {
  let i = item;
  let at = start;
  while (i >= 0 && i < count) {
    const slides = slidesAt(i);
    if (slides === undefined) return { pending: i };
    if (at === null) at = dir > 0 ? 0 : slides.length - 1;
    for (; at >= 0 && at < slides.length; at += dir) {
      if (steppable(slides[at])) return { item: i, slide: at };
    }
    i += dir;
    at = null;
  }
  return null;
}

/** The index of the slide a hotkey jumps to: the first with that key after `current`, else the first; -1 for none. */
export function jumpIndex(slides, key, current) {
  const matches = [];
  (slides ?? []).forEach((slide, i) => { if (slide?.key != null && slide.key === key) matches.push(i); });
  if (matches.length === 0) return -1;
  return matches.find((i) => i > current) ?? matches[0];
}

/** What the stage screens show as coming next: the first column's lines, or null when it has no text. */
export function nextLinesOf(slide) {
  const column = slide?.columns?.[0];
  if (!column || typeof column.text !== 'string') return null;
  const lines = column.text.split('\n').filter((text) => text.trim() !== '')
    .map((text) => ({ text, lang: column.lang ?? '' }));
  return lines.length ? { lines } : null;
}

// ---- What an item shows on the screens ----------------------------------------

/** The background of an item on the screens: a picture or video item fills it with its own file. */
export function bgOf(item) {
  if ((item?.kind === 'image' || item?.kind === 'video') && !item.missing && item.media_id != null) {
    return {
      mode: 'media',
      color: null,
      media_id: item.media_id,
      dim: 0,
      text: null,
      fit: 'contain',
      once: item.kind === 'video',
      autoplay: item.autoplay !== false,
      loop: !!item.repeat,
    };
  }
  return item?.eff ?? null;
}

export function clockWidget(item) {
  return {
    type: 'clock',
    format: item?.clock_format ?? '24h',
    seconds: !!item?.show_seconds,
    title: item?.custom_title ?? '',
  };
}

export function timerWidget(item, state) {
  return {
    type: 'timer',
    mode: item?.timer_mode ?? 'up',
    target: item?.target_time ?? null,
    title: item?.custom_title ?? '',
    ...(state ?? timerStart(item)),
  };
}

export const widgetOf = (item, state) => (item?.kind === 'clock' ? clockWidget(item)
  : item?.kind === 'timer' ? timerWidget(item, state) : null);

/** Whether the live content differs from what the item now shows (its background, transition or theme). */
export function liveOutOfStep(live, item) {
  const same = (a, b) => JSON.stringify(a ?? null) === JSON.stringify(b ?? null);
  return !same(live?.bg, bgOf(item)) || (live?.transition ?? null) !== (item?.transition ?? null)
    || (live?.theme ?? null) !== (item?.theme_eff ?? null);
}

/**
 * The background sent when only the text colour of an item changes: what the
 * item shows stays, so its own background, else what it inherits, else the
 * display's default; `text` null resets the colour.
 */
export function textColourBackground(item, display, text) {
  const base = item?.bg?.mode && item.bg.mode !== 'inherit' ? item.bg
    : item?.eff ?? {
      mode: display?.bgMode === 'media' && display?.bgMedia != null ? 'media' : 'color',
      color: display?.bg ?? null,
      media_id: display?.bgMedia ?? null,
      dim: display?.bgDim ?? 0,
      fit: display?.bgFit ?? null,
    };
  return {
    mode: base.mode,
    color: base.color ?? null,
    media_id: base.media_id ?? null,
    dim: base.dim || 0,
    text: text ?? null,
    fit: base.fit ?? null,
  };
}

// ---- Clock and timer items ----------------------------------------------------

export function clockSummary(item) {
  const hours = item?.clock_format === '12h' ? '12-hour' : '24-hour';
  return `Shows the current time (${hours}${item?.show_seconds ? ', with seconds' : ''}).`;
}

export function timerSummary(item) {
  if (item?.timer_mode === 'down') {
    const subtitle = String(item.subtitle ?? '');
    const at = subtitle.indexOf('Countdown ');
    const length = at >= 0 ? subtitle.slice(at + 'Countdown '.length) : '';
    return `Counts down from ${length}. Use Start in this pane's header.`;
  }
  if (item?.timer_mode === 'until') return `Counts down to ${item.target_time ?? ''} today, by itself.`;
  return 'Stopwatch: counts up from 0:00 when you press Start.';
}

const fullMs = (item) => (Number(item?.duration_secs) || 0) * 1000;

/** A timer that was never started. */
export function timerStart(item) {
  return { running: false, endsAt: null, startedAt: null, remainingMs: fullMs(item), elapsedMs: 0 };
}

/** A countdown item still marked running whose time is up. */
export const timerRanOut = (state, item, now) => countdownRanOut(timerWidget(item, state), now);

/** Milliseconds until a running countdown item runs out, or null when it is not counting down. */
export function timerRunsOutIn(state, item, now) {
  if (item?.timer_mode !== 'down' || !state?.running || timerRanOut(state, item, now)) return null;
  return state.endsAt - now;
}

/** Start or pause at `now`: a countdown that ran out starts again from its full time. */
export function timerToggle(state, item, now) {
  const s = { ...(state ?? timerStart(item)) };
  if (item?.timer_mode === 'down') {
    const ranOut = timerRanOut(s, item, now);
    if (s.running && !ranOut) return { ...s, running: false, remainingMs: Math.max(0, s.endsAt - now), endsAt: null };
    const remaining = !ranOut && s.remainingMs > 0 ? s.remainingMs : fullMs(item);
    return { ...s, running: true, remainingMs: remaining, endsAt: now + remaining };
  }
  if (s.running) return { ...s, running: false, elapsedMs: s.elapsedMs + (now - s.startedAt), startedAt: null };
  return { ...s, running: true, startedAt: now };
}

/** The Start/Pause button's text at `now`: what one press does. */
export function timerLabel(state, item, now) {
  if (timerRanOut(state, item, now)) return 'Start';
  if (state?.running) return 'Pause';
  const started = item?.timer_mode === 'down'
    ? !!state && state.remainingMs < fullMs(item)
    : (state?.elapsedMs ?? 0) > 0;
  return started ? 'Resume' : 'Start';
}

/** Only timers the operator runs have Start and Reset: a countdown to a clock time runs by itself. */
export const timerHasButtons = (item) => item?.kind === 'timer' && item.timer_mode !== 'until';

// ---- Dialog texts ----------------------------------------------------------------

/** Minutes and seconds of the timer dialog as seconds, or null when either is not a whole number of 0 or more. */
export function durationFrom(minutes, seconds) {
  const whole = (text) => {
    const t = String(text ?? '').trim();
    if (t === '') return 0;
    return /^[0-9]+$/.test(t) ? Number(t) : null;
  };
  const m = whole(minutes);
  const s = whole(seconds);
  return m === null || s === null ? null : m * 60 + s;
}

/** The reference of a Bible item as the dialog prefills it. */
export function referenceText(bookName, chapter, verseStart, verseEnd) {
  let text = `${bookName} ${chapter ?? 1}`;
  if (verseStart != null) {
    text += `:${verseStart}`;
    if (verseEnd != null && verseEnd !== verseStart) text += `-${verseEnd}`;
  }
  return text;
}

/** The passage found by the Bible dialog's check: its bold label and its verse count. */
export function passageLabel(verses) {
  const first = verses[0];
  const last = verses[verses.length - 1];
  const label = verses.length > 1 ? `${first.refs?.[0] ?? ''}\u2013${last.num}` : first.refs?.[0] ?? '';
  return { label, count: ` \u00b7 ${plural(verses.length, 'verse')}` };
}

/** The item payload a Bible passage dialog saves. */
export function biblePayload(translations, found) {
  return {
    kind: 'bible',
    translations: [...translations],
    book: found.book,
    chapter: found.chapter,
    verse_start: found.verse_start,
    verse_end: found.verse_end,
  };
}

/** What the Bible dialog's check keeps of a parsed reference. */
export function passageOf(parsed) {
  const start = parsed.verse ?? null;
  return {
    book: parsed.book,
    chapter: parsed.chapter,
    verse_start: start,
    verse_end: start == null ? null : parsed.verse_end ?? start,
  };
}
