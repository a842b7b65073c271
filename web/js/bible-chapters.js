// The chapters of the chosen versions as the back end answers them, with the
// chapters either side of the one shown asked for ahead: the next or the
// previous chapter, the way a reading goes on, opens without waiting for the
// back end. Only those neighbours are kept, and a change to the installed
// Bibles drops them.

const keyOf = (versions, book, chapter) => JSON.stringify([versions, book, chapter]);

/** `fetchChapter(versions, book, chapter)` answers a promise of the chapter's verses. */
export function createChapterSource(fetchChapter) {
  let kept = new Map(); // key -> promise of a chapter's verses
  let clears = 0;

  const source = {
    /** The chapter, from those kept when it is one of them; a kept one that failed is asked for again. */
    get(versions, book, chapter) {
      const held = kept.get(keyOf(versions, book, chapter));
      if (!held) return fetchChapter(versions, book, chapter);
      return held.catch(() => fetchChapter(versions, book, chapter));
    },

    /**
     * Keeps the chapter just opened (`opened`, { book, chapter }, whose verses
     * are `shown`) and the chapters `near` it: those kept already stay, the
     * others are asked for now; every other chapter is dropped.
     */
    keepNear(versions, opened, shown, near) {
      const before = kept;
      kept = new Map([[keyOf(versions, opened.book, opened.chapter), Promise.resolve(shown)]]);
      for (const { book, chapter } of near) {
        const key = keyOf(versions, book, chapter);
        let answer = before.get(key);
        if (!answer) {
          answer = Promise.resolve().then(() => fetchChapter(versions, book, chapter));
          answer.catch(() => {}); // asked for ahead: a failure shows when the chapter is opened
        }
        kept.set(key, answer);
      }
    },

    /**
     * `keepNear` for later, with what is read now: it does nothing once the
     * source was cleared in between, since the chapter read may be out of date.
     */
    keeper() {
      const at = clears;
      return (...args) => {
        if (at === clears) source.keepNear(...args);
      };
    },

    clear() {
      kept = new Map();
      clears += 1;
    },

    get size() { return kept.size; },
  };
  return source;
}
