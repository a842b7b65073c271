// The list slides of each run-sheet item, loaded once and kept per item id until
// the run sheet is loaded again or a song's key changes.
import * as api from './api.js';
import { clockSummary, KIND_TAG, timerSummary } from './event-logic.js';
import { fromSongSlide } from './slide-view.js';
import { songOptions } from './transpose.js';

const tagOf = (item) => ({ text: KIND_TAG[item.kind]?.text ?? 'Item', kind: KIND_TAG[item.kind]?.kind ?? 'custom' });

function widgetSlides(item) {
  const summary = item.kind === 'clock' ? clockSummary(item) : timerSummary(item);
  return [{ tag: tagOf(item), key: null, lang: 'en', song: null, columns: [], item, summary }];
}

function mediaSlides(item, store) {
  if (item.missing) return [];
  const slide = { tag: tagOf(item), key: null, lang: 'en', song: null, columns: [], item };
  const m = store.get().media?.[item.media_id] ?? null;
  if (item.kind === 'audio') {
    if (m) slide.audio = m;
    else slide.summary = 'This file is not in the library.';
  } else if (m) {
    slide.media = m;
  } else {
    slide.summary = 'This file is not in the library.';
  }
  return [slide];
}

export function createSlideCache({ store, versions = [] }) {
  let cache = new Map(); // item id -> { work: promise of its list slides, slides once loaded }
  const songMeta = new Map(); // item id -> { id, key, original_key }

  async function songSlides(item) {
    if (item.missing || item.song_id == null) return [];
    const song = await api.getSong(item.song_id, songOptions(store, item.song_id));
    songMeta.set(item.id, { id: song.id, key: song.key ?? null, original_key: song.original_key ?? null });
    return (song.slides ?? []).map((slide) => fromSongSlide(slide, song.lang));
  }

  async function textSlides(item) {
    const slides = await api.previewSlides(item.body ?? '');
    const lang = item.lang || 'en';
    return (slides ?? []).map((slide) => fromSongSlide(slide, lang));
  }

  async function verseSlides(item) {
    const list = item.translations ?? [];
    const verses = await api.biblePassage(list, item.book, item.chapter ?? 1, item.verse_start ?? null, item.verse_end ?? null);
    const langOf = (id) => versions.find((v) => v.id === id)?.lang ?? '';
    const lang = langOf(list[0]);
    return (verses ?? []).map((verse) => ({
      tag: null,
      verse: verse.num,
      key: null,
      lang,
      song: null,
      columns: list.map((id, i) => ({ text: verse.texts?.[i] ?? '', lang: langOf(id), ref: verse.refs?.[i] ?? '', translit: null }))
        .filter((column) => column.text !== ''),
    }));
  }

  function load(item) {
    switch (item.kind) {
      case 'clock':
      case 'timer': return Promise.resolve(widgetSlides(item));
      case 'image':
      case 'video':
      case 'audio': return Promise.resolve(mediaSlides(item, store));
      case 'song': return songSlides(item);
      case 'slide': return textSlides(item);
      case 'bible': return verseSlides(item);
      default: return Promise.resolve([]);
    }
  }

  return {
    /** The item's slides (a promise); a failed load is not kept, so the next asks again. */
    resolve(item) {
      let entry = cache.get(item.id);
      if (!entry) {
        entry = { slides: undefined, work: null };
        entry.work = load(item).then((slides) => {
          entry.slides = slides;
          return slides;
        }, (error) => {
          if (cache.get(item.id) === entry) cache.delete(item.id);
          throw error;
        });
        cache.set(item.id, entry);
      }
      return entry.work;
    },
    /** The item's slides when they are loaded already, else undefined. */
    peek: (item) => cache.get(item?.id)?.slides,
    songMeta: (itemId) => songMeta.get(itemId) ?? null,
    clear() {
      cache = new Map();
    },
  };
}
