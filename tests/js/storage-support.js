// A stand-in for the web view's localStorage, put on globalThis for a test and
// taken away again by restoreStorage (run it after each test).
const original = Object.getOwnPropertyDescriptor(globalThis, 'localStorage');

/** A storage like the web view's over `map`, optionally refusing reads or writes. */
export function fakeStorage({ refuseWrites = false, refuseReads = false, map = new Map() } = {}) {
  return {
    getItem(key) {
      if (refuseReads) throw new Error('SecurityError');
      return map.has(key) ? map.get(key) : null;
    },
    setItem(key, value) {
      if (refuseWrites) throw new Error('QuotaExceededError');
      map.set(key, String(value));
    },
    removeItem(key) {
      if (refuseReads) throw new Error('SecurityError');
      map.delete(key);
    },
    map,
  };
}

/** Puts `storage` in place of localStorage; answers it. */
export function useStorage(storage) {
  Object.defineProperty(globalThis, 'localStorage', { value: storage, configurable: true, writable: true });
  return storage;
}

/** A fresh fake storage in place of localStorage; answers its map. */
export const useFakeStorage = (options) => useStorage(fakeStorage(options)).map;

export function restoreStorage() {
  if (original) Object.defineProperty(globalThis, 'localStorage', original);
  else delete globalThis.localStorage;
}
