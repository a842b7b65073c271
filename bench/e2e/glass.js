// Timings on the glass: build/screen_latency sends real key presses and clicks
// through the X test extension and reads the X screen back until a region changes.
// What the scripted benchmarks share: the tool, where a page's elements are on
// the screen, and two monitors side by side on one X screen.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { binary } from '../../tests/e2e/harness.js';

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
