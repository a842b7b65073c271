// The service timer: one countdown or stopwatch for the whole service, apart
// from the run sheet and from what is live. Its state holds absolute times, so
// every screen counts by itself and nothing is sent while it runs. Only the
// type and the duration are remembered; it always starts stopped.
import { button, el } from './components/form.js';
import { createSelect } from './components/select.js';
import { getJson, setFlag, setJson } from './prefs.js';
import { countdownRanOut, msToNextSecond, widgetTime } from './stage/widget-time.js';

const PREF_KEY = 'serviceTimer';
const DEFAULT_MS = 300000;
const MINUTE_MS = 60000;
const MODES = [{ value: 'down', label: 'Countdown' }, { value: 'up', label: 'Stopwatch' }];

const validDuration = (ms) => typeof ms === 'number' && Number.isFinite(ms) && ms > 0;

export function freshTimer(mode, durationMs) {
  return { mode, durationMs, running: false, endsAt: null, startedAt: null, remainingMs: durationMs, elapsedMs: 0 };
}

export function loadServiceTimer() {
  const saved = getJson(PREF_KEY, {});
  const mode = saved?.mode === 'up' ? 'up' : 'down';
  return freshTimer(mode, validDuration(saved?.durationMs) ? saved.durationMs : DEFAULT_MS);
}

export function startTimer(state, now = Date.now()) {
  if (state.running) return state;
  if (state.mode === 'up') return { ...state, running: true, startedAt: now };
  // A finished countdown starts again from the full duration.
  const left = state.remainingMs > 0 ? state.remainingMs : state.durationMs;
  return { ...state, running: true, remainingMs: left, endsAt: now + left };
}

export function pauseTimer(state, now = Date.now()) {
  if (!state.running) return state;
  if (state.mode === 'up') {
    return { ...state, running: false, elapsedMs: state.elapsedMs + (now - state.startedAt), startedAt: null };
  }
  return { ...state, running: false, remainingMs: Math.max(0, state.endsAt - now), endsAt: null };
}

export const resetTimer = (state) => freshTimer(state.mode, state.durationMs);
export const setTimerMode = (state, mode) => freshTimer(mode, state.durationMs);
export const setTimerDuration = (state, durationMs) => freshTimer(state.mode, durationMs);

export function timerWidget(state) {
  return {
    type: 'timer',
    mode: state.mode,
    target: null,
    running: state.running,
    endsAt: state.endsAt,
    remainingMs: state.remainingMs,
    startedAt: state.startedAt,
    elapsedMs: state.elapsedMs,
  };
}

export const timerFinished = (state, now = Date.now()) => countdownRanOut(state, now);

/** What one press of the start button does: pause, or start (a finished countdown from its full length). */
export function pressStart(state, now = Date.now()) {
  if (timerFinished(state, now)) return startTimer({ ...state, running: false, remainingMs: 0, endsAt: null }, now);
  return state.running ? pauseTimer(state, now) : startTimer(state, now);
}

/** What the start button says for a state: what one press does. */
export function startLabel(state, now = Date.now()) {
  if (timerFinished(state, now)) return 'Start';
  if (state.running) return 'Pause';
  const counted = state.mode === 'up' ? state.elapsedMs > 0 : state.remainingMs < state.durationMs;
  return counted ? 'Resume' : 'Start';
}

/** The duration a minutes field asks for, or null when it is not 1 to 1440 minutes. */
export function minutesToMs(text) {
  const trimmed = String(text ?? '').trim();
  const minutes = trimmed === '' ? NaN : Number(trimmed);
  if (!Number.isFinite(minutes) || minutes < 1 || minutes > 1440) return null;
  return Math.round(minutes * MINUTE_MS);
}

export const msToMinutesText = (durationMs) => String(Math.round(durationMs / MINUTE_MS));

function saveSettings(state) {
  setJson(PREF_KEY, { mode: state.mode, durationMs: state.durationMs });
}

export function createServiceTimerSection(store) {
  const current = () => store.get().serviceTimer ?? loadServiceTimer();
  const change = (next) => {
    saveSettings(next);
    store.set({ serviceTimer: next });
  };

  const value = el('span', 'timer-value');
  const toggle = button('Service timer', 'strip-toggle timer-toggle', () => {
    const open = !store.get().timerOpen;
    store.set({ timerOpen: open });
    setFlag('timerOpen', open);
  });
  toggle.append(value);

  const startBtn = button('Start', 'btn small primary', () => change(pressStart(current())));
  const resetBtn = button('Reset', 'btn small', () => change(resetTimer(current())));
  const type = createSelect({ label: 'Timer type', onChange: (mode) => change(setTimerMode(current(), mode)) });
  type.setOptions(MODES);

  const minutes = el('input', 'input timer-minutes');
  minutes.type = 'text';
  minutes.inputMode = 'numeric';
  minutes.maxLength = 4;
  minutes.autocomplete = 'off';
  minutes.setAttribute('aria-label', 'Countdown minutes');
  minutes.addEventListener('change', () => {
    const ms = minutesToMs(minutes.value);
    if (ms == null) minutes.value = msToMinutesText(current().durationMs);
    else change(setTimerDuration(current(), ms));
  });
  minutes.addEventListener('blur', () => paint());
  const minutesWrap = el('span', 'timer-minutes-wrap');
  minutesWrap.append(minutes, el('span', 'timer-minutes-word', 'minutes'));

  const controls = el('div', 'timer-controls');
  controls.append(startBtn, resetBtn, type.el, minutesWrap);
  const strip = el('div', 'timer-strip');
  strip.append(toggle, controls);

  let tick = null;
  function paint() {
    clearTimeout(tick);
    tick = null;
    const state = current();
    const open = !!store.get().timerOpen;
    toggle.setAttribute('aria-expanded', open ? 'true' : 'false');
    controls.hidden = !open;
    const now = Date.now();
    const { text, done } = widgetTime(timerWidget(state), now);
    // Text replaced under a press loses its click: the running digits change
    // their text node in place, and only a new label is written.
    if (value.firstChild) value.firstChild.nodeValue = text;
    else value.textContent = text;
    value.classList.toggle('done', state.mode === 'down' && done);
    const label = startLabel(state, now);
    if (startBtn.textContent !== label) startBtn.textContent = label;
    type.setValue(state.mode);
    minutesWrap.hidden = state.mode !== 'down';
    if (document.activeElement !== minutes) minutes.value = msToMinutesText(state.durationMs);
    // Ticks only while counting and on screen; a tab change paints it again.
    const counting = state.running && !timerFinished(state, now);
    if (counting && strip.offsetParent !== null) tick = setTimeout(paint, msToNextSecond(now));
  }

  store.subscribe((_state, changed) => {
    if (changed.includes('serviceTimer') || changed.includes('timerOpen') || changed.includes('tab')) paint();
  });
  paint();
  return strip;
}
