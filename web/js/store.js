// The one state container of a window. State objects are replaced, never changed
// in place, so subscribers can find every change by identity.

export function createStore(initial = {}) {
  let state = { ...initial };
  const subscribers = [];

  return {
    get() {
      return state;
    },
    set(patch) {
      const changed = Object.keys(patch).filter((key) => state[key] !== patch[key]);
      if (changed.length === 0) return;
      state = { ...state, ...patch };
      // A copy, so a subscriber that unsubscribes during the call does not skip the next one.
      for (const fn of subscribers.slice()) fn(state, changed);
    },
    subscribe(fn) {
      subscribers.push(fn);
      return () => {
        const at = subscribers.indexOf(fn);
        if (at >= 0) subscribers.splice(at, 1);
      };
    },
  };
}
