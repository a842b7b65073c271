// Two monitors on one X display for the tests: the Xorg dummy driver gives
// several RandR outputs, which GTK lists as monitors. A 1920×1080 primary at
// (0, 0) and a second one (1280×720 unless asked otherwise) to its right. Where Xorg or its dummy driver is
// missing, or Xorg may not run here, `start` answers the reason to skip.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { waitFor } from './support.js';
import { startWindowManager, startXServer } from './x-server.js';

const DRIVER = '/usr/lib/xorg/modules/drivers/dummy_drv.so';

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

/**
 * Starts Xorg with two monitors and a window manager, and points DISPLAY at it.
 * Answers { skip } with a reason, or { stop } which ends it and restores DISPLAY.
 */
export async function startDummyMonitors({ second = '1280x720' } = {}) {
  if (!fs.existsSync('/usr/lib/xorg/Xorg') || !fs.existsSync(DRIVER)) return { skip: 'no Xorg dummy driver' };
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'vl-e2e-xorg-'));
  const children = [];
  const savedDisplay = process.env.DISPLAY;
  const savedXvfb = process.env.VL_E2E_XVFB;
  const stop = () => {
    for (const child of children.reverse()) {
      try { process.kill(-child.pid, 'SIGTERM'); } catch { /* gone */ }
    }
    if (savedDisplay === undefined) delete process.env.DISPLAY;
    else process.env.DISPLAY = savedDisplay;
    if (savedXvfb !== undefined) process.env.VL_E2E_XVFB = savedXvfb;
    fs.rmSync(tmp, { recursive: true, force: true });
  };
  try {
    const conf = path.join(tmp, 'xorg.conf');
    fs.writeFileSync(conf, CONFIG);
    const { name, child } = await startXServer('Xorg',
      ['-config', conf, '-noreset', '-nolisten', 'tcp', '-logfile', path.join(tmp, 'xorg.log')]);
    children.push(child);
    const x = (args) => execFileSync('xrandr', args, { env: { ...process.env, DISPLAY: name } }).toString();
    x(['--addmode', 'DUMMY1', second]);
    x(['--output', 'DUMMY1', '--mode', second, '--pos', '1920x0']);
    await waitFor('the second monitor', () => x(['--listmonitors']).startsWith('Monitors: 2'), 10000);
    children.push(await startWindowManager(name));
    process.env.DISPLAY = name;
    delete process.env.VL_E2E_XVFB;
    return { stop };
  } catch (e) {
    stop();
    return { skip: `Xorg with the dummy driver did not start: ${e.message}` };
  }
}
