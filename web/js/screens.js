// The screen manager and the Screens tab: which output windows are open, the
// settings of each screen, starting and stopping the presentation, and sending
// every open window its own output state.
//
// The open-window map (label -> screen key) follows the windows themselves: it
// grows when a window is opened (or announces itself) and shrinks only on
// "screen:closed". Senders of window events are the labels the bridge gives,
// never labels written inside a payload.
import * as api from './api.js';
import { reportError } from './error-log.js';
import {
  EVENT_MONITORS_CHANGED, EVENT_PAINTED, EVENT_READY, EVENT_SCREEN_CLOSED, EVENT_STATE, EVENT_VIDEO, EVENT_VIDEO_STATE,
  videoReportOf,
} from './output-state.js';
import { loadModules } from './shell/modules.js';
import { renderCards } from './screens/cards.js';
import { askBeforeCovering } from './screens/cover-question.js';
import { createPaintWait } from './screens/paint-wait.js';
import {
  STREAM_KEY, STREAM_LABEL, configFor, disconnectedText, isOutputLabel, loadConfigs, monitorLabel, outputAspectOf,
  saveConfigs, screenKey, screensToStart, withChange,
} from './screens/config.js';

const errorText = (error) => String(error?.message ?? error);

export function createScreens({ store, outputStateFor } = {}) {
  if (!store || typeof outputStateFor !== 'function') throw new Error('createScreens needs the store and outputStateFor');
  const doc = globalThis.document;
  const byId = (id) => doc?.getElementById(id) ?? null;
  const status = byId('screens-status');
  const body = byId('screens-body');
  const startBtn = byId('btn-screens-start');
  const stopBtn = byId('btn-screens-stop');

  let monitors = null; // the list of the last refresh; null until one succeeded
  let configs = loadConfigs();
  const open = new Map(); // window label -> screen key
  let refreshSeq = 0;
  let starting = null; // the start in progress, so a second press does not open twice
  let selects = [];
  const paintWait = createPaintWait();

  // The media player files video states; it is optional like every other view.
  let reportVideo = null;
  const player = loadModules(['media-player']).then((mods) => {
    reportVideo = mods['media-player']?.reportVideo ?? null;
  });
  // Through the promise even once loaded, so reports keep their order.
  const report = (label, state) => player.then(() => reportVideo?.(label, state))
    .catch((error) => reportError(error, 'screens'));

  const config = (key) => configFor(configs, key);
  const presenting = () => open.size > 0;
  const openKeys = () => new Set(open.values());

  function setStatus(text) {
    if (!status) return;
    status.textContent = text ?? '';
    status.hidden = !text;
  }

  function pushTo(label) {
    const key = open.get(label);
    if (key === undefined) return;
    let state;
    try {
      state = outputStateFor(config(key));
    } catch (error) {
      reportError(error, 'screens');
      return;
    }
    api.emitTo(label, EVENT_STATE, state).catch((error) => reportError(error, 'screens'));
    paintWait.sent(label);
  }

  function pushAll() {
    for (const label of open.keys()) pushTo(label);
  }

  function sendVideo(command) {
    for (const label of open.keys()) {
      api.emitTo(label, EVENT_VIDEO, command).catch((error) => reportError(error, 'screens'));
    }
  }

  function render() {
    for (const select of selects) select.close({ refocus: false });
    selects = [];
    if (!body) return;
    // The focused control is rebuilt: keep the keyboard where it was.
    const focusedKey = doc.activeElement?.closest?.('.screen-card')?.dataset.key;
    const focusedIndex = focusedKey == null ? -1
      : [...doc.activeElement.closest('.screen-card').querySelectorAll('button, input')].indexOf(doc.activeElement);
    body.replaceChildren();
    selects = renderCards(body, {
      monitors,
      config,
      openKeys: openKeys(),
      themeList: store.get().themeList ?? [],
      onChange: changeConfig,
    });
    if (focusedIndex >= 0) {
      const cardEl = [...body.querySelectorAll('.screen-card')].find((c) => c.dataset.key === focusedKey);
      cardEl?.querySelectorAll('button, input')[focusedIndex]?.focus({ preventScroll: true });
    }
  }

  // The store, the buttons and the cards after the open windows changed.
  function openChanged() {
    const patch = { outputOpen: presenting() };
    const aspect = outputAspectOf(monitors, open.values());
    if (aspect != null) patch.outputAspect = aspect;
    store.set(patch);
    if (startBtn) startBtn.disabled = presenting();
    if (stopBtn) stopBtn.disabled = !presenting();
    render();
  }

  // Answers whether this refresh read a new list (a failed or overtaken one did not).
  async function refresh() {
    const seq = ++refreshSeq;
    let read = false;
    try {
      const list = await api.listMonitors();
      if (seq !== refreshSeq) return false;
      monitors = Array.isArray(list) ? list : [];
      read = true;
    } catch (error) {
      if (seq !== refreshSeq) return false;
      setStatus(errorText(error)); // the old list stays
    }
    render();
    return read;
  }

  // Opens one screen unless its window is already open; answers whether it opened.
  async function startOne(key) {
    try {
      if (key === STREAM_KEY) {
        if (open.has(STREAM_LABEL)) return false;
        await api.openStreamWindow();
        open.set(STREAM_LABEL, STREAM_KEY);
      } else {
        const monitor = (monitors ?? []).find((m) => screenKey(m) === key);
        if (!monitor) return false;
        const label = monitorLabel(monitor);
        if (open.has(label)) return false;
        await api.openScreen(label, monitor.x, monitor.y);
        open.set(label, key);
      }
    } catch (error) {
      setStatus(errorText(error));
      return false;
    }
    openChanged();
    return true;
  }

  async function runStart() {
    setStatus('');
    if (monitors === null) await refresh();
    let plan = screensToStart(monitors, configs);
    if (!plan) {
      setStatus('No screens were found.');
      return;
    }
    // Nobody chose to cover the control window's own screen: the operator decides.
    if (plan.coversControl) {
      const answer = await askBeforeCovering();
      if (answer === null) return;
      if (answer === 'stream') plan = { keys: [STREAM_KEY], mark: STREAM_KEY };
    }
    if (plan.mark) {
      configs = withChange(configs, plan.mark, { on: true });
      saveConfigs(configs);
    }
    for (const key of plan.keys) await startOne(key);
    render();
  }

  function start() {
    starting ??= runStart().finally(() => { starting = null; });
    return starting;
  }

  async function stop() {
    try {
      await api.closeAllScreens();
    } catch (error) {
      setStatus(errorText(error));
    }
  }

  async function stopScreen(key) {
    for (const [label, k] of [...open]) {
      if (k !== key) continue;
      try {
        await api.closeScreen(label);
      } catch (error) {
        setStatus(errorText(error));
      }
    }
  }

  function changeConfig(key, patch) {
    configs = withChange(configs, key, patch);
    saveConfigs(configs);
    if ('on' in patch && presenting()) {
      if (patch.on) startOne(key);
      else stopScreen(key);
    }
    if ('themeId' in patch || 'bgMode' in patch || 'bgColor' in patch || 'shows' in patch) pushAll();
    // A colour typed into the hex field keeps its field: only the swatches follow.
    if (!('bgColor' in patch)) render();
  }

  // The key of a window that announced itself without being opened from here
  // (opened before this page loaded, for example), or null when unknown.
  function keyOfLabel(label) {
    if (label === STREAM_LABEL) return STREAM_KEY;
    const monitor = (monitors ?? []).find((m) => monitorLabel(m) === label);
    return monitor ? screenKey(monitor) : null;
  }

  async function onReady(event) {
    const sender = event?.sender;
    if (!isOutputLabel(sender)) return;
    if (!open.has(sender)) {
      if (keyOfLabel(sender) === null && monitors === null) await refresh();
      const key = keyOfLabel(sender);
      if (!open.has(sender)) {
        if (key === null) return;
        open.set(sender, key);
        openChanged();
      }
    }
    pushTo(sender);
  }

  function onClosed(event) {
    // Only the back end reports closed windows; a page's emit carries its label.
    if (event?.sender) return;
    const label = event?.payload;
    if (!isOutputLabel(label)) return;
    report(label, { gone: true });
    paintWait.gone(label);
    if (open.delete(label)) openChanged();
  }

  // A monitor came or went (its output window, if any, was closed by the back end).
  async function onMonitorsChanged(event) {
    if (event?.sender) return;
    const before = monitors;
    if (await refresh()) setStatus(disconnectedText(before, monitors));
  }

  function onVideoState(event) {
    if (!isOutputLabel(event?.sender)) return;
    const video = videoReportOf(event.sender, event.payload);
    if (video) report(video.label, video.state);
  }

  function onPainted(event) {
    if (isOutputLabel(event?.sender)) paintWait.painted(event.sender);
  }

  for (const [name, fn] of [[EVENT_READY, onReady], [EVENT_SCREEN_CLOSED, onClosed], [EVENT_VIDEO_STATE, onVideoState],
    [EVENT_PAINTED, onPainted], [EVENT_MONITORS_CHANGED, onMonitorsChanged]]) {
    api.listen(name, fn).catch((error) => reportError(error, 'screens'));
  }

  byId('btn-screens-identify')?.addEventListener('click', () => {
    setStatus('');
    api.identifyScreens().catch((error) => setStatus(errorText(error)));
  });
  byId('btn-screens-refresh')?.addEventListener('click', () => {
    setStatus('');
    refresh();
  });
  startBtn?.addEventListener('click', () => start());
  stopBtn?.addEventListener('click', () => stop());
  store.subscribe((_state, changed) => {
    if (!changed.includes('themeList')) return;
    configs = loadConfigs(); // a delete or reset may have cleared screen themes
    render();
  });
  if (stopBtn) stopBtn.disabled = true;
  render();

  return {
    el: body,
    // Nothing here is a list to come home to: the tab leaves Escape alone.
    focus: () => {},
    activate: () => refresh(),
    actions: {},
    toggle: () => (presenting() ? stop() : start()),
    presenting,
    pushAll,
    afterPainted: (work) => paintWait.after(work),
    sendVideo,
    start,
    stop,
  };
}
