// A crash of the program's main thread by stack overflow, after the web engine
// has started and put its own fault handlers in place, still leaves its PANIC
// line in the log. The overflow comes from a small library built here and
// preloaded into the real program.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, programPids, stopAll } from './harness.js';
import { waitFor } from './support.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vl-e2e-overflow-'));
after(async () => {
  await stopAll();
  fs.rmSync(work, { recursive: true, force: true });
});

function buildOverflowLibrary() {
  const out = path.join(work, 'main_thread_overflow.so');
  const glib = execFileSync('pkg-config', ['--cflags', '--libs', 'glib-2.0']).toString().trim().split(/\s+/);
  execFileSync('cc', ['-O0', '-shared', '-fPIC', '-o', out, path.join(here, 'fixtures', 'main_thread_overflow.c'), ...glib]);
  return out;
}

test('a main-thread stack overflow writes its PANIC line', async () => {
  const trigger = path.join(work, 'overflow-now');
  const app = await launch({ env: { LD_PRELOAD: buildOverflowLibrary(), VL_E2E_OVERFLOW_WHEN: trigger } });
  try {
    // The page is up and has talked to the back end: the engine runs in the program.
    assert.equal(await app.call('get_app_version'), '0.1.0');
    await app.api('openStreamWindow');
    const log = path.join(app.appDir, 'logs', 'vesperlumen.log');
    fs.writeFileSync(trigger, '');
    // The handler ends the program once the whole report is written.
    await waitFor('the program to end', () => programPids(app.dataHome).length === 0);
    const text = fs.readFileSync(log, 'utf8');
    assert.match(text, /Z PANIC received SIGSEGV\nbacktrace:\n/);
    assert.match(text, /main_thread_overflow\.so/, 'the backtrace shows the overflowing frames');
  } finally {
    await app.stop();
  }
});
