// Helpers of the output-window tests: windows by label, states to send, and
// measurements of the laid-out text inside an output page.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

// The shared waits and window switch, for the tests that take them from here.
export { sleep, switchToLabel, waitFor } from './support.js';

export async function labelsOpen(app) {
  const current = await app.driver.getWindowHandle().catch(() => null);
  const labels = [];
  try {
    for (const handle of await app.driver.getAllWindowHandles()) {
      await app.driver.switchTo().window(handle);
      labels.push(await app.script('return window.vesperlumen ? window.vesperlumen.label : null'));
    }
  } finally {
    // Also when a window went while it was asked (an overlay closing): the caller stays where it was.
    if (current) await app.driver.switchTo().window(current).catch(() => {});
  }
  return labels.sort();
}

/** Starts collecting events of these names in the current page under window.__seen. */
export async function collectEvents(app, names) {
  await app.driver.executeAsyncScript(
    `const [names, done] = arguments;
     window.__seen = window.__seen || [];
     Promise.all(names.map((n) => window.vesperlumen.listen(n, (e) => window.__seen.push({ name: n, payload: e.payload }))))
       .then(() => done(true), (e) => done(String(e)));`,
    names);
}

export const seenEvents = (app) => app.script('return window.__seen || []');

/** A PNG in the media folder (made with ImageMagick), for a picture background. */
export function makePicture(dir, name = '1.png') {
  const media = path.join(dir, 'media');
  fs.mkdirSync(media, { recursive: true });
  const file = path.join(media, name);
  execFileSync('convert', ['-size', '1920x1080', 'gradient:#2a4d8f-#0b1d3a', '-fill', '#ffcc00',
    '-draw', 'circle 1500,300 1600,400', file]);
  return file;
}

export const THREE_LINES = [
  { text: 'Amazing grace, how sweet the sound', lang: 'en' },
  { text: 'That saved a wretch like me', lang: 'en' },
  { text: 'I once was lost, but now am found', lang: 'en' },
];

export function liveState({ lines = THREE_LINES, background, theme = null, black = false, widget = null, info } = {}) {
  return {
    columns: lines ? [{ ref: '', lines }] : [],
    widget,
    background: background ?? { kind: 'color', color: '#000000', text: null },
    transition: null,
    theme,
    info: info ?? { title: '', eventName: '', next: null, timer: null },
    black,
    display: { bg: '#000000', langFonts: {}, bgTransition: 'fade', bgTransitionMs: 400 },
  };
}

// Runs in an output page: where the text lies, and whether it fits its box.
export const MEASURE = `
  const stage = document.getElementById('stage');
  const s = stage.getBoundingClientRect();
  const boxes = [...document.querySelectorAll('.layer-host > .layer')].map((el) => {
    const r = el.getBoundingClientRect();
    return { cls: el.className, left: r.left, top: r.top, right: r.right, bottom: r.bottom,
      fits: el.scrollHeight <= el.clientHeight && el.scrollWidth <= el.clientWidth, font: parseFloat(el.style.fontSize) };
  });
  const lines = [...document.querySelectorAll('.layer-host .line')].map((el) => {
    const r = el.getBoundingClientRect();
    return { text: el.textContent, left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  });
  return { stage: { width: s.width, height: s.height }, hidden: stage.classList.contains('hidden'), boxes, lines,
    background: [...document.querySelectorAll('.stage-bg .bg-layer img')].map((i) => ({ src: i.src, loaded: i.complete && i.naturalWidth > 0 })) };
`;

/** Every line lies inside the box of its layer (1 px of rounding allowed). */
export function linesInside(m) {
  const box = m.boxes.find((b) => b.cls.includes('layer-group'));
  if (!box) return false;
  return m.lines.length > 0 && m.lines.every((l) => l.left >= box.left - 1 && l.right <= box.right + 1
    && l.top >= box.top - 1 && l.bottom <= box.bottom + 1);
}

/**
 * A WebM (VP8) with a tone, two seconds unless said, made with ffmpeg, in the media folder.
 * One encoder thread: libvpx's threads wait for each other by spinning, which on a busy
 * machine makes a minute of video take many minutes.
 */
export function makeVideo(dir, name = '5.webm', seconds = 2) {
  const media = path.join(dir, 'media');
  fs.mkdirSync(media, { recursive: true });
  const file = path.join(media, name);
  execFileSync('ffmpeg', ['-loglevel', 'error', '-f', 'lavfi', '-i', `testsrc=size=640x360:rate=25:duration=${seconds}`,
    '-f', 'lavfi', '-i', `sine=frequency=440:duration=${seconds}`, '-c:v', 'libvpx', '-threads', '1', '-b:v', '500k', '-c:a', 'libvorbis',
    '-shortest', file]);
  return file;
}
