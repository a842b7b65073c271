// Type-ahead for lists and grids: letters typed in quick succession narrow the
// match; the same letter typed again steps through the items that start with it.

const WINDOW_MS = 700;

function fold(text) {
  return String(text ?? '').normalize('NFC').toLocaleLowerCase();
}

export function createTypeAhead(getLabel, { now = () => Date.now() } = {}) {
  let typed = '';
  let last = -Infinity;

  return {
    get active() {
      return now() - last < WINDOW_MS;
    },
    press(character, items, selected) {
      const t = now();
      typed = t - last < WINDOW_MS ? typed + character : character;
      last = t;
      const count = items.length;
      if (count === 0) return -1;

      const chars = [...fold(typed)];
      const repeated = chars.length > 1 && chars.every((c) => c === chars[0]);
      const needle = repeated ? chars[0] : chars.join('');
      // A longer text keeps the current item while it still matches; a single
      // letter moves on to the next one that starts with it.
      const from = [...needle].length > 1 ? Math.max(selected, 0) : selected + 1;
      for (let step = 0; step < count; step++) {
        const index = (((from + step) % count) + count) % count;
        if (fold(getLabel(items[index])).startsWith(needle)) return index;
      }
      return -1;
    },
  };
}
