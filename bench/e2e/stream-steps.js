// Key presses in the control window timed to the frame that the stream window
// draws for each: what the slide-stepping benchmarks share.
import { waitFor } from '../../tests/e2e/support.js';

// Stream-window probe: the first frame after the DOM change that each "output:state"
// brings, one entry per state received.
const STREAM_PROBE = `
  window.__bench = { frames: [] };
  let waiting = false;
  window.vesperlumen.listen('output:state', () => { waiting = true; });
  new MutationObserver(() => {
    if (!waiting) return;
    waiting = false;
    requestAnimationFrame(() => setTimeout(() => {
      window.__bench.frames.push(performance.timeOrigin + performance.now());
    }, 0));
  }).observe(document.body, { childList: true, subtree: true, characterData: true, attributes: true });
  return true;`;

/**
 * Presses `keyOf(i)` (or runs `act(i)`) `steps` times in the control window
 * `main`, `gapMs` apart, and answers { keys, frames }: the time stamps that the
 * control page's own probe kept in window.__bench.keys (or the list `stamps`
 * names), and the stream window's frames, both as epoch milliseconds. `settled` (script source) answers true in the stream
 * window once the last step is drawn. The driver stays in the control window while stepping:
 * switching windows would raise them.
 */
export async function stepOnStream(app, {
  main, stream, steps, keyOf, act = (i) => app.driver.actions().sendKeys(keyOf(i)).perform(), stamps = 'keys',
  gapMs = 150, settled = 'return true',
}) {
  await app.driver.switchTo().window(stream);
  await app.script(STREAM_PROBE);
  await app.driver.switchTo().window(main);
  for (let i = 0; i < steps; i++) {
    await act(i);
    await new Promise((r) => setTimeout(r, gapMs));
  }
  const keys = await app.script(`return window.__bench.${stamps}`);
  await app.driver.switchTo().window(stream);
  // `settled` (a script run in the stream window) tells when the last step is drawn.
  const frames = await waitFor('every step drawn', async () => (await app.script(settled)) && app.script(
    `return window.__bench.frames.length >= ${steps} ? window.__bench.frames : null`), 15000);
  await app.driver.switchTo().window(main);
  return { keys, frames };
}
