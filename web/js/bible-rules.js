// The Bible views' rules that need no page: labels, which versions stay chosen,
// what goes live for a verse, where stepping leads, the rows of the Bibles
// dialog, and the search box's reference-or-words choice.

export const MAX_VERSIONS = 3;
const MIB = 1048576;

/** The version the tab starts with: the first Malayalam one, else the first, else none. */
export function pickVersion(versions) {
  return (versions.find((v) => v.lang === 'ml') ?? versions[0])?.id ?? null;
}

/** After the installed list changed: the chosen ids still installed, else the default version. */
export function keptVersions(chosen, versions) {
  const kept = (chosen ?? []).filter((id) => versions.some((v) => v.id === id));
  if (kept.length) return kept;
  const first = pickVersion(versions);
  return first ? [first] : [];
}

export function sameList(a, b) {
  return a.length === b.length && a.every((x, i) => x === b[i]);
}

/** The head line of the word-search popup. */
export function searchHeadline(count, query) {
  if (count === 0) return `No verse has all of “${query}”.`;
  const number = count === 100 ? 'First 100' : String(count);
  return `${number} ${count === 1 ? 'verse' : 'verses'} with “${query}”`;
}

export function relatedToggleText(count) {
  return `Related verses (${count})`;
}

/** A book's name in a version, or its code when that version has none for it. */
export function bookName(names, code) {
  return names?.get?.(code) ?? code ?? '';
}

/**
 * The columns of a verse going live, one per chosen version in order; when at
 * least one has text the ones without are left out.
 * versions: [{ lang, names (Map code -> name) }] in the order of verse.texts.
 */
export function verseColumns(verse, versions, book, chapter) {
  const columns = versions.map((version, i) => ({
    text: verse.texts?.[i] ?? '',
    lang: version.lang ?? '',
    ref: `${bookName(version.names, book)} ${chapter}:${verse.num}`,
  }));
  const withText = columns.filter((c) => c.text !== '');
  return withText.length ? withText : columns;
}

/**
 * Where a step goes within the open chapter: { index } inside it, or
 * { chapter: +1 | -1 } when it runs past an end. `live` is the live verse's
 * index when the live content is a verse of this chapter, else null.
 */
export function stepWithin({ live, selected, count, delta }) {
  const target = live != null ? live + delta : Math.max(0, selected);
  if (target >= 0 && target < count) return { index: target };
  return { chapter: target < 0 ? -1 : 1 };
}

/**
 * The chapter a step leaves for: the neighbour in the same book, else the first
 * chapter of the next book or the last of the previous one; null past the ends.
 */
export function neighbourChapter(books, book, chapter, delta) {
  const at = books.findIndex((b) => b.usfm === book);
  if (at < 0) return null;
  const next = chapter + delta;
  if (next >= 1 && next <= books[at].chapters) return { book, chapter: next };
  const other = books[at + delta];
  if (!other) return null;
  return { book: other.usfm, chapter: delta > 0 ? 1 : Math.max(1, other.chapters) };
}

/** The rows of the Bibles dialog: the installed versions, then the rest of the catalogue. */
export function libraryRows(installed, remote) {
  const offered = new Map((remote ?? []).map((r) => [r.id, r]));
  const rows = installed.map((v) => ({
    id: v.id,
    abbr: v.abbr,
    name: v.name,
    lang: v.lang,
    installed: v,
    update: (offered.get(v.id)?.revision ?? 0) > (v.revision ?? 0),
  }));
  for (const r of remote ?? []) {
    if (installed.some((v) => v.id === r.id)) continue;
    rows.push({ id: r.id, abbr: r.abbr, name: r.name, lang: r.lang, installed: null, update: false });
  }
  return rows;
}

export function progressText(done, total) {
  if (total > 0) return `Downloading ${Math.min(100, Math.round((done / total) * 100))}%`;
  return `Downloading ${(done / MIB).toFixed(1)} MB`;
}

/** What a dialog row says of itself. */
export function rowState(row, downloading, progress) {
  if (row.id === downloading) return progress || 'Starting';
  if (!row.installed) return 'Not downloaded';
  if (row.update) return 'Update available';
  return row.installed.removable ? 'Downloaded' : 'Built in';
}

/** The download button's text for a row, or null when it is not offered. */
export function downloadLabel(row) {
  if (!row || (row.installed && !row.update)) return null;
  return row.installed ? 'Update' : 'Download';
}

export const canRemove = (row) => !!row?.installed?.removable;

/**
 * The search box's Enter: the text as a reference first, then as words. A
 * reference lookup that fails counts as no reference. Answers whether either
 * found something.
 */
export async function referenceOrWords(text, { goTo, run }) {
  let found = false;
  try {
    found = await goTo(text);
  } catch {
    found = false;
  }
  if (found) return true;
  return run ? !!(await run(text)) : false;
}
