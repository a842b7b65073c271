// Work held back until the page has drawn its next frame, so that a change the
// operator waits for reaches the screen on its own. A page that draws no frames
// (a window out of sight) runs it after `fallbackMs` instead.
export function afterNextFrame(fn, { fallbackMs = 250 } = {}) {
  let done = false;
  const run = () => {
    if (done) return;
    done = true;
    fn();
  };
  requestAnimationFrame(() => setTimeout(run, 0));
  setTimeout(run, fallbackMs);
}

export const nextFrame = (options) => new Promise((resolve) => afterNextFrame(resolve, options));
