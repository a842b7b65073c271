// The text of a clock or timer at a moment. Widgets carry absolute time stamps,
// so every window computes the same text without being sent ticks.

const pad2 = (n) => String(n).padStart(2, '0');

/** "mm:ss", or "h:mm:ss" from one hour on, for a whole number of seconds. */
export function durationText(totalSeconds) {
  const s = Math.max(0, Math.floor(totalSeconds));
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  const sec = s % 60;
  return h > 0 ? `${h}:${pad2(m)}:${pad2(sec)}` : `${pad2(m)}:${pad2(sec)}`;
}

function clockText(format, seconds, now) {
  const d = new Date(now);
  const hours = d.getHours();
  let text;
  if (format === '12h') {
    text = String(hours % 12 === 0 ? 12 : hours % 12);
  } else {
    text = pad2(hours);
  }
  text += `:${pad2(d.getMinutes())}`;
  if (seconds) text += `:${pad2(d.getSeconds())}`;
  if (format === '12h') text += hours < 12 ? ' AM' : ' PM';
  return text;
}

const num = (v) => (Number.isFinite(Number(v)) ? Number(v) : 0);

function untilTarget(target, now) {
  const m = /^(\d{1,2}):(\d{2})$/.exec(String(target ?? ''));
  if (!m) return null;
  const d = new Date(now);
  d.setHours(Number(m[1]), Number(m[2]), 0, 0);
  return d.getTime();
}

function remainingMsOf(widget, now) {
  if (widget.mode === 'until') {
    const target = untilTarget(widget.target, now);
    return target == null ? 0 : target - now;
  }
  return widget.running ? num(widget.endsAt) - now : num(widget.remainingMs);
}

/** { text, done } of a clock or timer widget at `now` (ms since the epoch). */
export function widgetTime(widget, now = Date.now()) {
  if (widget?.type !== 'timer') {
    return { text: clockText(widget?.format, Boolean(widget?.seconds), now), done: false };
  }
  if (widget.mode === 'up') {
    const elapsed = num(widget.elapsedMs) + (widget.running ? now - num(widget.startedAt) : 0);
    return { text: durationText(elapsed / 1000), done: false };
  }
  const remaining = remainingMsOf(widget, now);
  return { text: durationText(Math.max(0, Math.ceil(remaining / 1000))), done: remaining <= 0 };
}

/** A countdown still marked running whose time is up: it shows 00:00, so pausing it means nothing. */
export function countdownRanOut(timer, now = Date.now()) {
  return timer?.mode === 'down' && Boolean(timer.running) && timer.endsAt != null && timer.endsAt <= now;
}

/** Whether the text of the widget changes as time passes. */
export function widgetTicks(widget) {
  if (!widget) return false;
  if (widget.type !== 'timer') return true;
  return widget.mode === 'until' || Boolean(widget.running);
}

/** The text with every digit widened to "8": what to fit so that ticks do not outgrow the box. */
export function widestShape(text) {
  return String(text).replace(/[0-9]/g, '8');
}

/** Milliseconds to the next whole second. */
export function msToNextSecond(now = Date.now()) {
  return 1000 - (now % 1000);
}
