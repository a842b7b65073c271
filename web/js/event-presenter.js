// The Slides pane of the Events tab and presenting from it: the slides of the
// shown run-sheet item, putting one live, stepping across items, hotkeys, the
// clock and timer items' buttons, the Bible item's versions and the song
// item's key. The run sheet itself belongs to the events view, which hands
// over its items through `sheet`.
import * as api from './api.js';
import { el } from './components/form.js';
import { createListbox } from './components/listbox.js';
import { createTransposeControl } from './components/transpose-control.js';
import {
  bgOf, findStep, jumpIndex, liveItemId, liveKeyOf, nextLinesOf, setLang, timerHasButtons, timerLabel, timerRunsOutIn,
  timerToggle, widgetOf,
} from './event-logic.js';
import { createSlideCache } from './event-slides.js';
import { createVersionChoice } from './item-dialogs.js';
import { toggleAudio } from './media-player.js';
import { renderSlideRow, slidesHaveChords } from './slide-view.js';

const LIVE_MARK = 'is-live';
const LOAD_FAILED = 'Could not load the item';
const byId = (id) => document.getElementById(id);

/**
 * `sheet`: { items(), event(), selectRow(index), reload(select), fail(what, error), clearFailure(what) }.
 */
export function createEventPresenter({ store, setLive, versions = [], use, sheet }) {
  const cache = createSlideCache({ store, versions });
  const timers = new Map(); // item id -> timer state
  const broken = new Set(); // item ids whose slides failed to load in this run sheet
  let shown = -1;
  let slides = [];
  let showToken = 0;
  let stepChain = Promise.resolve();
  let markedSlide = -1;
  let runOut = null; // repaints the timer button once, when the shown countdown runs out

  const titleEl = byId('ev-slides-title');
  const timerBtn = byId('btn-timer-toggle');
  const resetBtn = byId('btn-timer-reset');
  const chordsBtn = byId('btn-chords-ev');

  const slideList = createListbox({
    label: 'Slides of this item',
    pageKeys: false,
    renderRow: (row, slide, index) => {
      const { display, showChords } = store.get();
      renderSlideRow(row, slide, index, display, showChords);
    },
    onPick: (slide, index) => { if (store.get().autoLive && !slide.audio) goLive(index); },
    onActivate: (_slide, index) => goLive(index),
  });
  byId('ev-slides-body')?.append(slideList.el);

  const transpose = createTransposeControl({ onChange: () => refreshSlides() });
  byId('transpose-slot-ev')?.append(transpose.el);

  const versionChoice = createVersionChoice({ versions, use, live: true, onChange: (ids) => changeVersions(ids) });
  versionChoice.el.hidden = true;
  byId('ev-versions-slot')?.append(versionChoice.el);

  const items = () => sheet.items();
  const shownItem = () => items()[shown] ?? null;
  const live = () => store.get().live;
  const liveIndexInSheet = () => {
    const id = liveItemId(live());
    return id === null ? -1 : items().findIndex((item) => item.id === id);
  };

  // Slides of item i for stepping: loaded already, or undefined until they are.
  const peek = (i) => (broken.has(items()[i]?.id) ? [] : cache.peek(items()[i]));
  async function load(item) {
    try {
      const list = await cache.resolve(item);
      broken.delete(item.id);
      return list;
    } catch (error) {
      broken.add(item.id);
      sheet.fail(LOAD_FAILED, error);
      return [];
    }
  }

  /** The step target, loading the slides of the items it passes on the way. */
  async function locate(args) {
    for (;;) {
      const found = findStep({ ...args, count: items().length, slidesAt: peek });
      if (!found || found.pending === undefined) return found;
      await load(items()[found.pending]);
    }
  }

  function decorate(list, item) {
    return list.map((slide, i) => ({
      ...slide,
      start: () => goLive(i),
      setRepeat: (on) => setRepeat(item, on),
    }));
  }

  function drawTitle(item) {
    if (!titleEl) return;
    if (!item) {
      titleEl.replaceChildren('Slides');
      return;
    }
    const node = el('span', null, item.title);
    setLang(node, item.lang);
    titleEl.replaceChildren(node);
  }

  function drawTimerButtons() {
    clearTimeout(runOut);
    runOut = null;
    const item = shownItem();
    const on = timerHasButtons(item);
    const now = Date.now();
    if (timerBtn) {
      timerBtn.hidden = !on;
      // Only a new label is written: text replaced under a press loses its click.
      const label = on ? timerLabel(timers.get(item.id), item, now) : null;
      if (label !== null && timerBtn.textContent !== label) timerBtn.textContent = label;
    }
    if (resetBtn) resetBtn.hidden = !on;
    const left = on ? timerRunsOutIn(timers.get(item.id), item, now) : null;
    if (left !== null) runOut = setTimeout(drawTimerButtons, left);
  }

  function drawHeader() {
    const item = shownItem();
    const chords = !!item && slidesHaveChords(slides);
    if (chordsBtn) chordsBtn.hidden = !chords;
    transpose.show(item?.kind === 'song' ? cache.songMeta(item.id) : null, chords);
    versionChoice.el.hidden = item?.kind !== 'bible';
    if (item?.kind === 'bible') versionChoice.setValue(item.translations ?? []);
    drawTimerButtons();
  }

  function refreshMarks() {
    const key = live()?.kind === 'event' ? live().key : null;
    const item = shownItem();
    const index = item && key !== null ? slides.findIndex((_s, i) => liveKeyOf(item.id, i) === key) : -1;
    if (markedSlide >= 0 && markedSlide !== index) slideList.markRow(markedSlide, LIVE_MARK, false);
    if (index >= 0) slideList.markRow(index, LIVE_MARK, true);
    markedSlide = index;
  }

  /** Shows item `index` in the Slides pane; resolves once it is shown (or overtaken). */
  async function showItem(index, { select = 0 } = {}) {
    const token = ++showToken;
    const item = items()[index] ?? null;
    if (!item) {
      clear();
      return;
    }
    sheet.selectRow(index);
    const list = await load(item);
    if (token !== showToken || items()[index] !== item) return;
    // Another item's failure must not stand beside an item that loaded.
    if (!broken.has(item.id)) sheet.clearFailure(LOAD_FAILED);
    shown = index;
    slides = decorate(list, item);
    drawTitle(item);
    markedSlide = -1;
    slideList.setItems(slides);
    if (slides.length) slideList.select(Math.min(select, slides.length - 1), { notify: false });
    refreshMarks();
    drawHeader();
  }

  function clear() {
    ++showToken;
    shown = -1;
    slides = [];
    markedSlide = -1;
    drawTitle(null);
    slideList.setItems([]);
    drawHeader();
  }

  /** The live content of slide `slideIndex` of item `itemIndex`, whose slides are loaded. */
  function liveContent(itemIndex, slideIndex, next) {
    const item = items()[itemIndex];
    const slide = peek(itemIndex)[slideIndex];
    const content = {
      kind: 'event',
      key: liveKeyOf(item.id, slideIndex),
      index: slideIndex,
      columns: slide.columns ?? [],
      title: item.title,
      eventName: sheet.event()?.name ?? '',
      eventId: sheet.event()?.id ?? null,
      next,
      bg: bgOf(item),
      transition: item.transition ?? null,
      theme: item.theme_eff ?? null,
    };
    const widget = widgetOf(item, timers.get(item.id));
    if (widget) content.widget = widget;
    return content;
  }

  // What follows on the stage screens: filled in as soon as the next item's slides are loaded.
  function nextOf(itemIndex, slideIndex) {
    const found = findStep({ count: items().length, slidesAt: peek, item: itemIndex, start: slideIndex + 1, dir: 1 });
    if (found && found.pending !== undefined) return undefined;
    return found ? nextLinesOf(peek(found.item)[found.slide]) : null;
  }

  // The slides of the two items after a live one are loaded ahead, so the next
  // step finds what follows it at once and sends the screens one state, not two.
  function preload(itemIndex) {
    for (let i = itemIndex + 1; i <= itemIndex + 2 && i < items().length; i++) {
      if (peek(i) === undefined) load(items()[i]);
    }
  }

  function putLive(itemIndex, slideIndex) {
    const next = nextOf(itemIndex, slideIndex);
    const content = liveContent(itemIndex, slideIndex, next ?? null);
    setLive(content);
    preload(itemIndex);
    if (next !== undefined) return;
    locate({ item: itemIndex, start: slideIndex + 1, dir: 1 }).then((found) => {
      if (store.get().live !== content || !found) return;
      setLive({ ...content, next: nextLinesOf(peek(found.item)[found.slide]) });
    });
  }

  function goLive(index) {
    if (!Number.isInteger(index) || index < 0 || index >= slides.length) return;
    slideList.select(index, { notify: false });
    const slide = slides[index];
    if (slide.audio) {
      toggleAudio(slide.audio, !!shownItem()?.repeat);
      return;
    }
    putLive(shown, index);
  }

  async function doStep(delta) {
    const dir = delta > 0 ? 1 : -1;
    const liveAt = liveIndexInSheet();
    let args;
    if (liveAt >= 0) args = { item: liveAt, start: live().index + delta, dir };
    else if (shown >= 0) args = { item: shown, start: Math.max(0, slideList.selectedIndex), dir };
    else return;
    const target = await locate(args);
    if (!target) return;
    if (target.item !== shown) {
      // Unless it plays, the screens get the next item's slide before the pane
      // is rebuilt for it; the pane follows in the same turn, before any other input.
      const plays = !!peek(target.item)[target.slide].audio;
      if (!plays) putLive(target.item, target.slide);
      await showItem(target.item, { select: target.slide });
      if (!plays) return;
    }
    if (target.item === shown) goLive(target.slide);
  }

  function step(delta) {
    if (!items().length) return false;
    stepChain = stepChain.then(() => doStep(delta)).catch((error) => sheet.fail('Could not step', error));
    return true;
  }

  function jump(key) {
    const item = shownItem();
    if (!item) return false;
    const here = liveItemId(live()) === item.id ? live().index : slideList.selectedIndex;
    const index = jumpIndex(slides, String(key ?? '').toLowerCase(), here);
    if (index < 0) return false;
    goLive(index);
    return true;
  }

  // ---- Clock and timer items ------------------------------------------------------

  function replaceLiveWidget(item) {
    const now = live();
    if (liveItemId(now) !== item.id) return;
    setLive({ ...now, widget: widgetOf(item, timers.get(item.id)) });
  }

  function toggleTimer() {
    const item = shownItem();
    if (!timerHasButtons(item)) return false;
    timers.set(item.id, timerToggle(timers.get(item.id), item, Date.now()));
    drawTimerButtons();
    replaceLiveWidget(item);
    return true;
  }

  function resetTimer() {
    const item = shownItem();
    if (!timerHasButtons(item)) return;
    timers.delete(item.id);
    drawTimerButtons();
    replaceLiveWidget(item);
  }

  timerBtn?.addEventListener('click', () => toggleTimer());
  resetBtn?.addEventListener('click', () => resetTimer());

  // ---- Changes saved from the Slides pane ------------------------------------------------

  async function changeVersions(ids) {
    const item = shownItem();
    if (item?.kind !== 'bible' || !ids?.length) return;
    const wasLive = liveItemId(live()) === item.id ? live().index : null;
    try {
      await api.updateEventItem(item.id, {
        kind: 'bible', translations: ids, book: item.book, chapter: item.chapter, verse_start: item.verse_start, verse_end: item.verse_end,
      });
    } catch (error) {
      sheet.fail('Could not change the Bible versions', error);
      versionChoice.setValue(item.translations ?? []);
      return;
    }
    await sheet.reload({ id: item.id });
    if (wasLive !== null && shownItem()?.id === item.id) goLive(Math.min(wasLive, slides.length - 1));
  }

  async function setRepeat(item, on) {
    item.repeat = !!on;
    try {
      await api.updateEventItem(item.id, {
        kind: item.kind, media_id: item.media_id, title: item.custom_title, autoplay: item.autoplay, repeat: !!on,
      });
    } catch (error) {
      sheet.fail('Could not change Repeat', error);
      await sheet.reload({ id: item.id });
    }
  }

  // The same item's slides again after a key change or a new line count.
  function refreshSlides() {
    cache.clear();
    broken.clear();
    if (shown >= 0) showItem(shown, { select: Math.max(0, slideList.selectedIndex) });
  }

  function redrawSlides() {
    markedSlide = -1;
    slideList.setItems(slides, { keepSelection: true });
    refreshMarks();
  }

  let seenDisplay = store.get().display;
  store.subscribe((state, changed) => {
    if (changed.includes('live')) refreshMarks();
    if (changed.includes('showChords')) redrawSlides();
    if (changed.includes('display')) {
      const before = seenDisplay;
      seenDisplay = state.display;
      if (before?.translit !== state.display?.translit) redrawSlides();
    }
  });

  return {
    el: slideList.el,
    get shown() { return shown; },
    get slideCount() { return slides.length; },
    showItem,
    clear,
    goLive,
    step,
    jump,
    toggleTimer,
    refreshSlides,
    redrawSlides,
    refreshMarks,
    /** A new run sheet: its slides are loaded afresh. */
    newSheet() {
      cache.clear();
      broken.clear();
    },
    dropTimer: (itemId) => timers.delete(itemId),
    focus: () => slideList.focus(),
  };
}
