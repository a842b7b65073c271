// The control window's own repaint for a live change (its previews) waits until
// every output window has painted the state sent to it: drawn at the same time,
// it takes the CPU and the X server from the screens' first frame. A window that
// does not answer within the limit is not waited for any longer.

export const PAINT_WAIT_LIMIT_MS = 250;

export function createPaintWait({ limitMs = PAINT_WAIT_LIMIT_MS, setTimer = setTimeout, clearTimer = clearTimeout } = {}) {
  const unpainted = new Map(); // window label -> states sent to it and not yet painted
  let waiting = null; // the latest work held back
  let timer = null;

  const settled = () => [...unpainted.values()].every((n) => n === 0);

  function run() {
    if (timer !== null) clearTimer(timer);
    timer = null;
    const work = waiting;
    waiting = null;
    work?.();
  }

  function runIfSettled() {
    if (waiting && settled()) run();
  }

  return {
    /** A state went to the window `label`. */
    sent(label) {
      unpainted.set(label, (unpainted.get(label) ?? 0) + 1);
    },
    /** The window `label` painted the oldest state it had not painted yet. */
    painted(label) {
      const n = unpainted.get(label);
      if (!n) return;
      unpainted.set(label, n - 1);
      runIfSettled();
    },
    /** The window `label` closed: nothing of it is waited for. */
    gone(label) {
      unpainted.delete(label);
      runIfSettled();
    },
    /** Runs `work` once the windows have painted what they were sent (at once when they have); only the latest work waits. */
    after(work) {
      waiting = work;
      if (settled()) {
        run();
        return;
      }
      timer ??= setTimer(() => {
        timer = null;
        for (const label of unpainted.keys()) unpainted.set(label, 0);
        run();
      }, limitMs);
    },
  };
}
