// Undo and redo of the theme editor: snapshots (JSON text of the name and the
// working copy), at most 100, and the position in them. Pure.
export const MAX_SNAPSHOTS = 100;

export function createHistory(limit = MAX_SNAPSHOTS) {
  let snapshots = [];
  let index = -1;
  return {
    /** Starts again from one snapshot. */
    reset(snapshot) {
      snapshots = [snapshot];
      index = 0;
    },
    clear() {
      snapshots = [];
      index = -1;
    },
    /** Adds a snapshot after the current one; an unchanged one adds nothing. */
    push(snapshot) {
      if (snapshots[index] === snapshot) return false;
      snapshots = snapshots.slice(0, index + 1);
      snapshots.push(snapshot);
      if (snapshots.length > limit) snapshots.shift();
      index = snapshots.length - 1;
      return true;
    },
    undo: () => (index > 0 ? snapshots[--index] : null),
    redo: () => (index < snapshots.length - 1 ? snapshots[++index] : null),
    canUndo: () => index > 0,
    canRedo: () => index < snapshots.length - 1,
  };
}

/**
 * The delayed save: `schedule` starts the delay again; when it fires, `save`
 * (what) runs after the save before it has finished. `take` () answers what to
 * save, or null for nothing. `cancel` drops a pending save; `flush` runs it now;
 * `idle` () settles once every save started has ended.
 */
export function createSaveChain({ take, save, delay = 250, timers = globalThis }) {
  let timer = null;
  let chain = Promise.resolve();
  function cancel() {
    if (timer !== null) timers.clearTimeout(timer);
    timer = null;
  }
  function flush() {
    const pending = timer !== null;
    cancel();
    if (!pending) return chain;
    const what = take();
    if (what == null) return chain;
    chain = chain.then(() => save(what)).catch(() => {});
    return chain;
  }
  return {
    schedule() {
      cancel();
      timer = timers.setTimeout(flush, delay);
    },
    cancel,
    flush,
    pending: () => timer !== null,
    idle: () => chain,
  };
}
