// A full disk: the operator must still be able to start the program (to see
// the libraries and make room), and what cannot be saved says that the disk
// is full and which folder, never only SQLite's words. The disk is a small
// tmpfs filled to the brim; mounting one needs root, so elsewhere these tests
// are skipped with the reason.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launch, runProgram, stopAll } from './harness.js';
import { dialogError, dialogOpen, eventNames, openEventsTab } from './events-support.js';
import { openSongsTab, songTitles } from './songs-support.js';
import { activateControlWindow, dialogTitle, pressKeys, settledScreenshot, typeText, waitFor } from './support.js';

const disks = [];
let cannotMount = null;

// A tmpfs of its own (64 MiB: the stores and the web view's data fit).
function mountDisk() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vl-e2e-full-disk-'));
  execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=64m', 'tmpfs', dir], { stdio: ['ignore', 'ignore', 'pipe'] });
  disks.push(dir);
  return dir;
}

// Takes every free byte into one file; removing it makes room again.
function fillDisk(dir) {
  const fd = fs.openSync(path.join(dir, 'fill'), 'a');
  try {
    for (let size = 1 << 20; size > 0;) {
      try { fs.writeSync(fd, Buffer.alloc(size)); } catch (e) {
        if (e.code !== 'ENOSPC') throw e;
        size >>= 1;
      }
    }
  } finally {
    fs.closeSync(fd);
  }
}

const makeRoom = (dir) => fs.rmSync(path.join(dir, 'fill'));

before(() => {
  try {
    const probe = mountDisk();
    execFileSync('umount', [probe]);
    disks.pop();
    fs.rmdirSync(probe);
  } catch (e) {
    cannotMount = `a tmpfs cannot be mounted here (${String(e.stderr || e.message).trim()})`;
  }
});

after(async () => {
  await stopAll();
  for (const dir of disks) {
    try { execFileSync('umount', ['-l', dir]); fs.rmdirSync(dir); } catch { /* best effort */ }
  }
});

test('on a full disk the program starts with its libraries; a new event says the disk is full and where, and is saved once there is room', async (t) => {
  if (cannotMount) return t.skip(cannotMount);
  const disk = mountDisk();
  let app = await launch({ dataHome: disk });
  await app.stop();
  fillDisk(disk);

  app = await launch({ dataHome: disk });
  try {
    await openSongsTab(app);
    await waitFor('the song library listed', async () => (await songTitles(app)).includes('Morning Light'), 20000);

    await openEventsTab(app);
    await activateControlWindow(app);
    await app.script("document.getElementById('btn-event-new').click()");
    await waitFor('the dialog New event', async () => (await dialogTitle(app)) === 'New event');
    pressKeys(app, 'ctrl+a');
    typeText(app, 'Sunday service');
    pressKeys(app, 'Return');
    const message = `The disk is full: ${app.appDir}. Free some space there and try again.`;
    await waitFor('the disk-full message', async () => (await dialogError(app)) === message, 20000);
    assert.ok(await dialogOpen(app), 'the dialog stays open with what was typed');
    console.log('# screenshot of the message:', await settledScreenshot(app, 'full-disk-new-event'));

    makeRoom(disk);
    pressKeys(app, 'Return');
    await waitFor('the dialog closed', async () => !(await dialogOpen(app)));
    await waitFor('the new event listed', async () => (await eventNames(app)).includes('Sunday service'));
  } finally {
    await app.stop();
  }
});

test('a first start on a full disk, which must make the song library, says the disk is full and where', async (t) => {
  if (cannotMount) return t.skip(cannotMount);
  const disk = mountDisk();
  const run = await runProgram({ dataHome: disk, prepare: () => fillDisk(disk) });
  try {
    const appDir = path.join(disk, 'vesperlumen');
    const expected = `The song library ${path.join(appDir, 'songs.db')} cannot be opened: Could not create your song library: ` +
      `The disk is full: ${appDir}. Free some space there and try again.`;
    await waitFor('the message on standard error', () => run.logText().includes(`setup failed: ${expected}`), 20000);
    const env = { ...process.env, DISPLAY: run.display };
    const id = await waitFor('the message window', () => {
      try {
        return execFileSync('xdotool', ['search', '--name', '^VesperLumen cannot start$'], { env }).toString().trim().split('\n')[0];
      } catch { return null; }
    }, 20000);
    console.log('# screenshot of the message:', run.screenshot('full-disk-start-failure'));
    execFileSync('xdotool', ['windowactivate', '--sync', id, 'key', 'Return'], { env });
    await waitFor('the program to end', () => run.child.exitCode !== null, 10000);
  } finally {
    await run.stop();
  }
});
