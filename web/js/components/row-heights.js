// Where the rows of a list of rows of any height lie, for a list that draws
// only those in view: each row's height once it has been measured, the mean of
// the measured ones for the others (or `guess` until one is measured).

export function createRowHeights(guess) {
  let heights = []; // index -> measured height, or undefined
  let sum = 0;
  let count = 0;
  let mean = guess;

  const estimate = () => (count ? sum / count : mean);
  const height = (index) => heights[index] ?? estimate();

  return {
    /** A new list of `length` rows; the mean measured so far stays the guess. */
    reset(length) {
      mean = estimate();
      heights = new Array(Math.max(0, length));
      sum = 0;
      count = 0;
    },
    /** The rows keep their places in the list but must be measured again (another width). */
    forget() {
      this.reset(heights.length);
    },
    has: (index) => heights[index] !== undefined,
    set(index, value) {
      if (!(index >= 0 && index < heights.length) || !(value >= 0)) return;
      if (heights[index] !== undefined) sum -= heights[index];
      else count++;
      heights[index] = value;
      sum += value;
    },
    height,
    estimate,
    /** The top of row `index` (the total height for index = length). */
    offset(index) {
      let top = 0;
      for (let i = 0; i < Math.min(index, heights.length); i++) top += height(i);
      return top;
    },
    total() {
      return this.offset(heights.length);
    },
    /** The row at `y` (clamped to the rows); -1 for no rows. */
    indexAt(y) {
      if (heights.length === 0) return -1;
      let top = 0;
      for (let i = 0; i < heights.length; i++) {
        top += height(i);
        if (y < top) return i;
      }
      return heights.length - 1;
    },
    /** The first and last row that reach into [from, to); null for no rows. */
    range(from, to) {
      if (heights.length === 0) return null;
      const first = this.indexAt(Math.max(0, from));
      const last = Math.max(first, this.indexAt(Math.max(0, to - 0.5)));
      return { first, last };
    },
  };
}
