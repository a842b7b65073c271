// Two monitors on one X display: the Xorg dummy driver gives several RandR outputs,
// which GTK lists as monitors. Skipped where Xorg or its dummy driver is missing.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launch, stopAll } from './harness.js';
import { labelsOpen, sleep, switchToLabel, waitFor } from './output-support.js';

const DRIVER = '/usr/lib/xorg/modules/drivers/dummy_drv.so';
const available = fs.existsSync('/usr/lib/xorg/Xorg') && fs.existsSync(DRIVER);

const CONFIG = `
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "m0"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "s0"
  Device "dummy"
  Monitor "m0"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1920x1080"
    Virtual 3200 1080
  EndSubSection
EndSection
`;

let xorg = null;
let notReady = available ? null : 'no Xorg dummy driver';
let wm = null;
let tmp = null;
let savedDisplay = null;

function freeDisplay() {
  for (let n = 150; n < 400; n++) {
    if (!fs.existsSync(`/tmp/.X11-unix/X${n}`) && !fs.existsSync(`/tmp/.X${n}-lock`)) return n;
  }
  throw new Error('no free X display number');
}

// Xorg may not start here (no permission to run it, for example): the test is then skipped.
async function startXorg() {
  tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'vl-e2e-xorg-'));
  const conf = path.join(tmp, 'xorg.conf');
  fs.writeFileSync(conf, CONFIG);
  const n = freeDisplay();
  const name = `:${n}`;
  xorg = spawn('Xorg', [name, '-config', conf, '-noreset', '-nolisten', 'tcp', '-logfile', path.join(tmp, 'xorg.log')],
    { stdio: 'ignore', detached: true });
  xorg.on('error', () => {});  // reported by the wait below
  await waitFor('Xorg', () => fs.existsSync(`/tmp/.X11-unix/X${n}`), 15000);
  const x = (args) => execFileSync('xrandr', args, { env: { ...process.env, DISPLAY: name } }).toString();
  // A second screen of another size to the right of the first.
  x(['--addmode', 'DUMMY1', '1280x720']);
  x(['--output', 'DUMMY1', '--mode', '1280x720', '--pos', '1920x0']);
  await waitFor('the second monitor', () => x(['--listmonitors']).startsWith('Monitors: 2'), 10000);
  wm = spawn('openbox', ['--sm-disable'], { stdio: 'ignore', detached: true, env: { ...process.env, DISPLAY: name } });
  await sleep(1000);
  savedDisplay = process.env.DISPLAY;
  process.env.DISPLAY = name;
  delete process.env.VL_E2E_XVFB;
}

before(async () => {
  if (notReady) return;
  try {
    await startXorg();
  } catch (e) {
    notReady = `Xorg with the dummy driver did not start: ${e.message}`;
  }
});

after(async () => {
  await stopAll();
  for (const child of [wm, xorg]) {
    if (!child) continue;
    try { process.kill(-child.pid, 'SIGTERM'); } catch { /* gone */ }
  }
  if (savedDisplay === undefined) delete process.env.DISPLAY;
  else if (savedDisplay !== null) process.env.DISPLAY = savedDisplay;
  if (tmp) fs.rmSync(tmp, { recursive: true, force: true });
});

test('two monitors: listed in order, each output window full screen on its own, overlays on both', async (t) => {
  if (notReady) {
    t.skip(notReady);
    return;
  }
  const app = await launch();
  try {
    const monitors = await app.call('list_monitors');
    assert.deepEqual(monitors.map((m) => [m.index, m.width, m.height, m.x, m.y, m.primary]),
      [[0, 1920, 1080, 0, 0, true], [1, 1280, 720, 1920, 0, false]]);
    assert.ok(monitors.every((m) => typeof m.name === 'string' && m.name.length > 0));

    await app.call('open_screen', { label: 'out-1', x: 1920, y: 0 });
    await switchToLabel(app, 'out-1');
    await waitFor('full screen on the second monitor', async () => {
      const [w, h, sx] = await app.script('return [innerWidth, innerHeight, screenX]');
      return w === 1280 && h === 720 && sx === 1920;
    });

    // The same label again with the first monitor's position moves it there.
    await switchToLabel(app, 'main');
    await app.call('open_screen', { label: 'out-1', x: 0, y: 0 });
    await switchToLabel(app, 'out-1');
    await waitFor('moved to the first monitor', async () => {
      const [w, h, sx] = await app.script('return [innerWidth, innerHeight, screenX]');
      return w === 1920 && h === 1080 && sx === 0;
    });
    await switchToLabel(app, 'main');
    await assert.rejects(app.call('open_screen', { label: 'out-1', x: 5, y: 0 }),
      /That screen is not connected any more\. Refresh the list\./);

    await app.call('identify_screens');
    const labels = await waitFor('two overlays', async () => {
      const l = await labelsOpen(app);
      return l.includes('id-0') && l.includes('id-1') ? l : null;
    });
    assert.deepEqual(labels, ['id-0', 'id-1', 'main', 'out-1']);
    await switchToLabel(app, 'id-1');
    assert.equal(await app.script("return document.getElementById('number').textContent"), '2');
    const [w, h, sx, sy] = await app.script('return [innerWidth, innerHeight, screenX, screenY]');
    assert.deepEqual([w, h, sx, sy], [426, 240, 1920 + 427, 240]);
    await waitFor('the overlays to close', async () => (await labelsOpen(app)).length === 2, 6000);
  } finally {
    await app.stop();
  }
});
