// A recording of part of the X screen as the audience would see it: ffmpeg
// grabs the area 20 times a second, and each frame is kept only as its mean
// luminance (0 to 255), enough to find a frame that went dark.
import { spawn } from 'node:child_process';
import { waitFor } from './support.js';

const SMALL = [64, 36]; // frames are scaled down before they are measured

/**
 * Starts recording the area { x, y, width, height } of the display. Answers
 * { frames, settled(n), changedFrom(level), stop() }: `frames` grows as frames
 * arrive, `settled(n)` waits until n more frames came, `changedFrom` until the
 * screen settled on something else, `stop()` ends ffmpeg and answers the frames.
 */
export async function recordArea(display, { x, y, width, height }, fps = 20) {
  const [w, h] = SMALL;
  const size = w * h;
  const ffmpeg = spawn('ffmpeg', ['-loglevel', 'error', '-f', 'x11grab', '-draw_mouse', '0', '-framerate', String(fps),
    '-video_size', `${width}x${height}`, '-i', `${display}+${x},${y}`, '-vf', `scale=${w}:${h}`, '-pix_fmt', 'gray',
    '-f', 'rawvideo', 'pipe:1'], { stdio: ['pipe', 'pipe', 'pipe'] });
  const frames = [];
  let pending = Buffer.alloc(0);
  let errors = '';
  ffmpeg.stderr.on('data', (d) => { errors += d; });
  ffmpeg.stdout.on('data', (chunk) => {
    pending = Buffer.concat([pending, chunk]);
    while (pending.length >= size) {
      let sum = 0;
      for (let i = 0; i < size; i++) sum += pending[i];
      frames.push(sum / size);
      pending = pending.subarray(size);
    }
  });
  const exited = new Promise((resolve) => ffmpeg.once('exit', resolve));
  const settled = async (n) => {
    const target = frames.length + n;
    await waitFor(`${n} recorded frames`, () => {
      if (ffmpeg.exitCode !== null) throw new Error(`ffmpeg ended: ${errors}`);
      return frames.length >= target;
    }, 20000, 50);
  };
  // The screen follows the page a moment later, seconds later on a busy machine:
  // waits until the last n frames are alike and at least `apart` away from `from`.
  const changedFrom = async (from, { n = 10, tolerance = 3, apart = 10 } = {}) => {
    await waitFor(`the screen to change from ${from.toFixed(0)}`, () => {
      if (ffmpeg.exitCode !== null) throw new Error(`ffmpeg ended: ${errors}`);
      const last = frames.slice(-n);
      return last.length === n && Math.max(...last) - Math.min(...last) <= tolerance
        && Math.abs(last[0] - from) >= apart;
    }, 30000, 50);
  };
  await settled(3);
  return {
    frames,
    settled,
    changedFrom,
    async stop() {
      ffmpeg.stdin.end('q');
      const timer = setTimeout(() => ffmpeg.kill('SIGKILL'), 5000);
      await exited;
      clearTimeout(timer);
      return frames;
    },
  };
}

const mean = (list) => list.reduce((a, b) => a + b, 0) / list.length;

/** The mean level of the first `edge` frames. */
export const firstLevel = (frames, edge = 3) => mean(frames.slice(0, edge));

/**
 * The frames darker than half of the darker of the two ends (the first and the
 * last `edge` frames): a dark gap between two bright backgrounds.
 */
export function darkFrames(frames, edge = 3) {
  const before = firstLevel(frames, edge);
  const after = mean(frames.slice(-edge));
  const limit = Math.min(before, after) / 2;
  return { before, after, dark: frames.filter((f) => f < limit) };
}

/**
 * The frames brighter than both ends (the first and the last `edge` frames) by
 * more than `margin`: a flash between two darker screens.
 */
export function brightFrames(frames, { edge = 3, margin = 40 } = {}) {
  const before = firstLevel(frames, edge);
  const after = mean(frames.slice(-edge));
  const limit = Math.max(before, after) + margin;
  return { before, after, bright: frames.filter((f) => f > limit) };
}
