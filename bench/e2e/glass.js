// Timings on the glass: build/screen_latency sends real key presses and clicks
// through the X test extension and reads the X screen back until a region changes.
// What the scripted benchmarks share: the tool, where a page's elements are on
// the screen, and two monitors side by side on one X screen.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { binary } from '../../tests/e2e/harness.js';
import { controlWindowToFront, switchToLabel, waitFor } from '../../tests/e2e/support.js';
import { summary } from '../stats.mjs';

export const tool = path.join(path.dirname(binary), 'screen_latency');

export function screenLatency(display, args) {
  if (!fs.existsSync(tool)) throw new Error(`${tool} does not exist: build the screen_latency target`);
  const out = execFileSync(tool, args, { env: { ...process.env, DISPLAY: display }, timeout: 300000 });
  return JSON.parse(out.toString());
}

/** Splits the X screen (3840x1080) into two 1920x1080 monitors, as an operator's control screen and projector. */
export function twoMonitors(display) {
  const xrandr = (...args) => execFileSync('xrandr', args, { env: { ...process.env, DISPLAY: display }, stdio: 'ignore' });
  xrandr('--setmonitor', 'control', '1920/508x1080/286+0+0', 'screen');
  xrandr('--setmonitor', 'projector', '1920/508x1080/286+1920+0', 'none');
}

/** The X window id of the visible window whose name is exactly `name`. */
export const windowNamed = (app, name) => app.x11('xdotool', ['search', '--onlyvisible', '--name', `^${name}$`])
  .trim().split('\n')[0];

// Where the page of a window starts on the screen: the web view fills the window
// below its menu bar, if it has one.
async function pageOrigin(app, windowId) {
  const info = app.x11('xwininfo', ['-id', windowId]);
  const field = (name) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(info)[1]);
  const inner = await app.script('return [window.innerWidth, window.innerHeight]');
  return {
    x: field('Absolute upper-left X') + (field('Width') - inner[0]),
    y: field('Absolute upper-left Y') + (field('Height') - inner[1]),
    width: inner[0],
    height: inner[1],
  };
}

/**
 * For the window the driver is in (X window `windowId`): a function from page
 * rectangles ({ x, y, w, h }) to screen areas "x,y,w,h" cut to the page, and from
 * page points to screen points "x,y".
 */
export async function screenOf(app, windowId) {
  const o = await pageOrigin(app, windowId);
  const area = (r) => {
    const x = Math.max(0, r.x), y = Math.max(0, r.y);
    const w = Math.min(o.width, r.x + r.w) - x, h = Math.min(o.height, r.y + r.h) - y;
    return [o.x + x, o.y + y, w, h].map(Math.round).join(',');
  };
  const point = (px, py) => [o.x + px, o.y + py].map(Math.round).join(',');
  return { area, point };
}

/** The page rectangle { x, y, w, h } of the first element `selector` finds. */
export const rectOf = (app, selector) => app.script(`const b = document.querySelector(arguments[0]).getBoundingClientRect();
  return { x: b.left, y: b.top, w: b.width, h: b.height };`, selector);

/** The load averages (1, 5, 15 minutes) as the kernel gives them. */
export const load = () => fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');

// The middle band of the stream window's text: every slide changes it.
export async function streamArea(app, s) {
  await app.driver.switchTo().window(s.handle);
  await waitFor('text on the stream window', () => app.script("return !!document.querySelector('.layer-lyrics .line')"), 10000);
  const g = await rectOf(app, '.layer-host > .layer');
  await app.driver.switchTo().window(s.main);
  return s.screen.area({ x: g.x, y: g.y + g.h / 2 - 200, w: g.w, h: 400 });
}

/**
 * Opens the stream window and moves it onto the second monitor; answers its driver
 * handle, the control window's (`main`) and where its page is on the screen.
 */
export async function openStream(app, main) {
  await app.api('openStreamWindow');
  const handle = await switchToLabel(app, 'out-stream');
  const id = await waitFor('the stream window', () => windowNamed(app, 'VesperLumen Stream') || null, 10000);
  app.x11('xdotool', ['windowmove', '--sync', id, '1920', '0']);
  const screen = await screenOf(app, id);
  await app.driver.switchTo().window(main);
  return { handle, main, screen };
}

/** The control window in front, and where its page is on the screen. */
export async function controlScreen(app) {
  await controlWindowToFront(app);
  return screenOf(app, windowNamed(app, 'VesperLumen'));
}

export const LIVE_FLOOR = 'floor: key -> second window of a bare engine program';

/**
 * The live-path floor, `samples` keys GAP_MS apart with its second window on the
 * second monitor; the first key, which wakes the windows, is left out.
 */
export const liveFloor = (display, samples, gapMs) => screenLatency(display,
  ['live', String(samples + 1), '1920', '0', String(gapMs)]).times.slice(1);

/**
 * Prints a table of the times of each action (name -> milliseconds, -1 for no change)
 * with its median as a ratio to the median of `floor`, one of the names.
 */
export function printRatios(times, floor) {
  const base = summary(times[floor].filter((t) => t >= 0)).median;
  console.log('| on the glass | n | median ms | p95 ms | max ms | median / floor | no change |');
  console.log('|---|---|---|---|---|---|---|');
  for (const [name, xs] of Object.entries(times)) {
    const seen = xs.filter((t) => t >= 0);
    const m = summary(seen);
    console.log(`| ${name} | ${m.n} | ${m.median} | ${m.p95} | ${m.max} | ${(m.median / base).toFixed(2)} | ${xs.length - seen.length} |`);
  }
}

/** Ends a run beside the live-path floor: the load average of each round, then the table. */
export function printRun(loads, times) {
  loads.push(load());
  console.log(`load average at each round: ${loads.join(' | ')}`);
  printRatios(times, LIVE_FLOOR);
}
