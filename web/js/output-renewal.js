// An output window's web process keeps something of every slide it draws (the
// engine's caches of text at many sizes, of fades and of shadows) and gives little
// of it back. After RENEW_AFTER_SLIDES new slides the page asks for a fresh copy of
// itself in a new process, loaded unseen; the copy takes its place once it shows
// the same picture, and the old process ends. A moving background carries on from
// the time it had reached; never while a video item plays, which the copy would
// start again from the beginning, sound and all.

export const RENEW_AFTER_SLIDES = 500;
// A renewal that did not happen (refused, or the copy gave up) is asked again after this many.
export const RENEW_RETRY_SLIDES = 100;
// How long the copy waits for its background video to reach the old one's time; the
// host gives a copy 20 seconds in all.
const VIDEO_WAIT_MS = 12000;
const SEEK_CLOSE_ENOUGH_S = 0.1;
const FRAMES_TO_SHOW = 3;

const videosOf = (doc) => [...doc.querySelectorAll('video')];

/** A video item is on the stage (a background video is not one). */
export const playsVideoItem = (doc) => videosOf(doc).some((video) => video._vlItem);

/** What the copy needs to carry on: where each background video is, and when that was read. */
export function handoverOf(doc, now = Date.now()) {
  const videos = videosOf(doc)
    .filter((video) => !video._vlItem && video.currentSrc)
    .map((video) => ({ src: video.currentSrc, time: video.currentTime, paused: video.paused }));
  return { at: now, videos };
}

/** Where a background video of the old page is now; null when the old page had none of that file. */
export function carriedTime(handover, src, duration, now = Date.now()) {
  const entry = handover?.videos?.find?.((v) => v && v.src === src);
  if (!entry || !Number.isFinite(entry.time)) return null;
  const elapsed = entry.paused ? 0 : Math.max(0, (now - Number(handover.at)) / 1000) || 0;
  const time = entry.time + elapsed;
  return Number.isFinite(duration) && duration > 0 ? time % duration : time;
}

/** Counts new slides and calls request() when the page is due for renewal and not busy(). */
export function createRenewalCounter({ request, busy, after = RENEW_AFTER_SLIDES, retry = RENEW_RETRY_SLIDES }) {
  let drawn = 0;
  let due = after;
  return {
    drew() {
      drawn += 1;
      if (drawn < due || busy()) return;
      due = drawn + retry;
      request();
    },
  };
}

// Resolves on the first of the events (true), or after ms (false).
function once(target, events, ms) {
  return new Promise((resolve) => {
    const finish = (value) => {
      clearTimeout(timer);
      for (const e of events) target.removeEventListener(e, done);
      resolve(value);
    };
    const done = () => finish(true);
    const timer = setTimeout(() => finish(false), ms);
    for (const e of events) target.addEventListener(e, done);
  });
}

// Seeks a background video of the copy to where the old page's is now; false when
// it could not get there in time.
async function carryOn(video, handover) {
  const until = Date.now() + VIDEO_WAIT_MS;
  const left = () => Math.max(0, until - Date.now());
  if (video.readyState < 1 && !(await once(video, ['loadedmetadata'], left()))) return false;
  // A seek takes a moment, which the old video plays on: a second one makes up for it.
  for (let pass = 0; pass < 2; pass++) {
    const time = carriedTime(handover, video.currentSrc, video.duration);
    if (time === null) return true;
    if (pass > 0 && Math.abs(video.currentTime - time) < SEEK_CLOSE_ENOUGH_S) break;
    const seeked = once(video, ['seeked'], left());
    video.currentTime = time;
    if (!(await seeked)) return false;
  }
  return video.readyState >= 2 || once(video, ['canplay'], left());
}

/**
 * In the copy, once it has drawn the first state: waits until that is painted with
 * its fonts, pictures and background videos where the old page had them, then
 * tells the host whether the copy can take over.
 */
export async function takeOver(doc, win, handover, finish) {
  // Laid out first: only then does the engine start loading the fonts the slide uses.
  doc.body?.getBoundingClientRect();
  await doc.fonts?.ready;
  await Promise.all([...doc.images].map((img) => img.decode().catch(() => {})));
  const carried = await Promise.all(videosOf(doc).filter((video) => !video._vlItem).map((video) => carryOn(video, handover)));
  // Painted, and the frame handed to the window (a frame or two after the page painted it).
  for (let i = 0; i < FRAMES_TO_SHOW; i++) await new Promise((resolve) => win.requestAnimationFrame(resolve));
  return finish(carried.every(Boolean) && !playsVideoItem(doc));
}
