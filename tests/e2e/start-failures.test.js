// A start that stops on a damaged or misplaced store tells the operator which
// file it is, in a message window, in the log and on standard error, and the
// program ends once the window is closed.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { runProgram, stopAll } from './harness.js';
import { waitFor } from './output-support.js';

after(stopAll);

const TITLE = 'VesperLumen cannot start';

function dialogWindow(run) {
  try {
    return execFileSync('xdotool', ['search', '--name', `^${TITLE}$`], { env: { ...process.env, DISPLAY: run.display } })
      .toString().trim().split('\n')[0] || null;
  } catch {
    return null;
  }
}

const cases = [
  { what: 'a song library that is not a database', file: 'songs.db',
    arrange: (dir) => fs.writeFileSync(path.join(dir, 'songs.db'), 'g'.repeat(4096)),
    text: (dir) => `The song library ${path.join(dir, 'songs.db')} cannot be opened: file is not a database` },
  { what: 'an events store of no bytes', file: 'events.db',
    arrange: (dir) => fs.writeFileSync(path.join(dir, 'events.db'), ''),
    text: (dir) => `The events store ${path.join(dir, 'events.db')} cannot be opened: file is not a database` },
  { what: 'a folder where the song library belongs', file: 'songs.db',
    arrange: (dir) => fs.mkdirSync(path.join(dir, 'songs.db')),
    text: (dir) => `The song library ${path.join(dir, 'songs.db')} cannot be opened: unable to open database file` },
];

for (const c of cases) {
  test(`${c.what}: the operator is told which file, then the program ends`, async () => {
    const run = await runProgram({ prepare: c.arrange });
    try {
      const id = await waitFor('the message window', () => dialogWindow(run), 20000);
      const expected = c.text(run.appDir);
      assert.match(run.programLog(), new RegExp(`Z PANIC setup failed: ${expected.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}\n`));
      assert.ok(run.logText().includes(`setup failed: ${expected}`), run.logText());
      assert.equal(run.child.exitCode, null, 'the program waits for the operator');
      if (c === cases[0]) console.log('# screenshot of the message:', run.screenshot('start-failure'));

      execFileSync('xdotool', ['windowactivate', '--sync', id, 'key', 'Return'], { env: { ...process.env, DISPLAY: run.display } });
      await waitFor('the program to end', () => run.child.exitCode !== null, 10000);
      assert.equal(run.child.exitCode, 101);
      if (c.file === 'events.db') assert.equal(fs.statSync(path.join(run.appDir, 'events.db')).size, 0, 'the file stays as it was');
    } finally {
      await run.stop();
    }
  });
}
