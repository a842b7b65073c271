// End-to-end harness: runs the real program under WebKitWebDriver.
//
// Use from a node --test file:
//
//   import { test, after } from 'node:test';
//   import { launch, stopAll } from './harness.js';
//   after(stopAll);                                 // always: kills what is left, removes temp folders
//   test('something', async () => {
//     const app = await launch();                   // fresh profile (temporary XDG_DATA_HOME)
//     try {
//       const version = await app.api('getAppVersion');        // any js/api export, by name
//       const answer = await app.call('get_app_version', {});  // or a command through the page object
//       await app.script('return document.title');              // selenium executeScript in the page
//       await app.screenshot('name');                           // PNG of the whole X screen, path returned
//     } finally {
//       await app.stop();
//     }
//   });
//
// launch(options):
//   dataHome       reuse this XDG_DATA_HOME (e.g. app.dataHome of an earlier run); it is then
//                  not removed by that run's stop()
//   prepare(dir)   called with the application-data folder (dataHome/vesperlumen) before start,
//                  to lay fixture files there
//   args, env      extra program arguments and environment
//   keepDataHome   keep the temporary XDG_DATA_HOME after stop() (stopAll still removes it)
//   endpoints      { updateSite, bibleApiPrefix, bibleDownloadPrefix, caFile }: run the test
//                  program build/vesperlumen-e2e instead, pointed at a local HTTPS test server
//                  (updateSite "localhost:PORT", the Bible prefixes "https://localhost:PORT/")
//                  that it trusts through caFile; the release program never takes these
//   printPdf       run the test program, which prints into this PDF file instead of
//                  showing the print dialog
//   closeDelayMs   run the test program, whose windows that close by themselves
//                  (identification overlays) stay this long, to be looked at on a slow machine
//   program        run this program file instead (a copy beside a data folder of its own,
//                  made by copyProgram)
// runProgram(options) starts the program alone (no WebDriver, no automation) with the same
// options; see its comment. Its run has display and screenshot(name) too.
// app.driver is the selenium WebDriver; every window ("main", "out-0", "id-0", ...) is one of
// its window handles. app.appDir is the application-data folder; app.display the X display;
// app.x11(tool, args) runs xprop, xwininfo or xdotool (real key presses, wheel, drags) on it;
// app.logText() what WebKitWebDriver printed. When launch fails, its error carries that and
// the program's own log. pidsWithDataHome(app.dataHome) finds every process of the run,
// programPids(app.dataHome) only the program's and the web engine's.
// WebDriver ends its session when a page crashes: use runProgram for that.
//
// Display: when DISPLAY is unset, or VL_E2E_XVFB=1, the harness starts its own Xvfb on a free
// display with the openbox window manager (window state such as "maximized" needs one), shared
// by the tests of one file and stopped at exit. The program is build/vesperlumen unless
// VL_BINARY names another build (VL_TEST_BINARY for the test program). Nothing reads standard
// input; every wait has a time-out, stretched on a slow machine (VL_E2E_TIME_SCALE, see support.js).
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Builder } from 'selenium-webdriver';
import { patience, sleep, waitFor } from './support.js';
import { startWindowManager, startXServer } from './x-server.js';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, '..', '..');
export const binary = path.resolve(process.env.VL_BINARY || path.join(repoRoot, 'build', 'vesperlumen'));
export const testBinary = path.resolve(process.env.VL_TEST_BINARY || path.join(repoRoot, 'build', 'vesperlumen-e2e'));

// A copy of a program in dir with what it finds beside itself: the read-only
// data files that keepData(name) keeps, and its web-process extension unless
// webExtensions is false. Answers the copy's path.
export function copyProgram(dir, { program = binary, keepData = () => true, webExtensions = true } = {}) {
  const built = path.dirname(program);
  fs.mkdirSync(path.join(dir, 'data'), { recursive: true });
  for (const name of fs.readdirSync(path.join(built, 'data'))) {
    if (keepData(name)) fs.cpSync(path.join(built, 'data', name), path.join(dir, 'data', name), { recursive: true });
  }
  if (webExtensions) fs.cpSync(path.join(built, 'web-extensions'), path.join(dir, 'web-extensions'), { recursive: true });
  const copy = path.join(dir, path.basename(program));
  fs.copyFileSync(program, copy);
  fs.chmodSync(copy, 0o755);
  return copy;
}

// The test program's environment for the endpoints a test names.
function endpointEnv(endpoints) {
  const env = {};
  if (endpoints.updateSite) env.VL_TEST_UPDATE_SITE = endpoints.updateSite;
  if (endpoints.bibleApiPrefix) env.VL_TEST_BIBLE_API_PREFIX = endpoints.bibleApiPrefix;
  if (endpoints.bibleDownloadPrefix) env.VL_TEST_BIBLE_DOWNLOAD_PREFIX = endpoints.bibleDownloadPrefix;
  if (endpoints.caFile) env.VL_TEST_CA_FILE = endpoints.caFile;
  return env;
}

const children = new Set();   // every process this harness spawned
const tempDirs = new Set();
let display = null;           // { name, xvfb, wm }
let shotCount = 0;


function withTimeout(promise, ms, what) {
  let timer;
  return Promise.race([
    Promise.resolve(promise).finally(() => clearTimeout(timer)),
    new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(`${what} took more than ${ms} ms`)), ms); }),
  ]);
}

function track(child) {
  children.add(child);
  child.on('exit', () => children.delete(child));
  return child;
}

function killTree(child, signal = 'SIGTERM') {
  if (child.exitCode !== null || child.signalCode !== null) return;
  try {
    process.kill(-child.pid, signal);  // its own process group
  } catch {
    try { child.kill(signal); } catch { /* already gone */ }
  }
}

async function stopChild(child, graceMs = 3000) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((r) => child.once('exit', r));
  killTree(child, 'SIGTERM');
  const done = await Promise.race([exited.then(() => true), sleep(graceMs).then(() => false)]);
  if (!done) {
    killTree(child, 'SIGKILL');
    await Promise.race([exited, sleep(1000)]);
  }
}

// Processes of one run, found by the unique XDG_DATA_HOME in their environment:
// the program and its web processes, even when WebKitWebDriver is gone.
export function pidsWithDataHome(dataHome) {
  const needle = `XDG_DATA_HOME=${dataHome}\0`;
  const pids = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry) || Number(entry) === process.pid) continue;
    try {
      const env = fs.readFileSync(`/proc/${entry}/environ`, 'latin1');
      if ((env + '\0').includes(needle)) pids.push(Number(entry));
    } catch { /* gone or not ours to read */ }
  }
  return pids;
}

// The program and the web engine's processes of one run: not WebKitWebDriver, nor
// the session's daemons (D-Bus, accessibility), which outlive the program.
export function programPids(dataHome) {
  return pidsWithDataHome(dataHome).filter((pid) => {
    try {
      const name = fs.readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
      return name.startsWith('vesperlumen') || (name.startsWith('WebKit') && name !== 'WebKitWebDriver');
    } catch { return false; }
  });
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const srv = net.createServer();
    srv.unref();
    srv.on('error', reject);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

export async function ensureDisplay({ width = 1920, height = 1080 } = {}) {
  const own = !process.env.DISPLAY || process.env.VL_E2E_XVFB === '1';
  if (!own) return process.env.DISPLAY;
  if (display) return display.name;
  const { name, child } = await startXServer('Xvfb', ['-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp', '-noreset']);
  const xvfb = track(child);
  const wm = track(await startWindowManager(name));
  display = { name, xvfb, wm };
  return name;
}

// A PNG of the whole X screen; answers its path.
function screenshotOf(displayName, name) {
  const dir = path.join(os.tmpdir(), 'vl-e2e-shots');
  fs.mkdirSync(dir, { recursive: true });
  const file = path.join(dir, `${String(++shotCount).padStart(2, '0')}-${name}.png`);
  execFileSync('import', ['-window', 'root', file], { env: { ...process.env, DISPLAY: displayName }, stdio: 'ignore', timeout: patience(15000) });
  return file;
}

function makeTemp(prefix) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  tempDirs.add(dir);
  return dir;
}

function removeTemp(dir) {
  try { fs.rmSync(dir, { recursive: true, force: true }); } catch { /* best effort */ }
  tempDirs.delete(dir);
}

// What every run of the program needs: a display, its own data and runtime
// folders, a log file for its output and the environment pointing at them.
async function prepareRun(options) {
  const program = options.program ?? (options.endpoints || options.printPdf || options.closeDelayMs ? testBinary : binary);
  if (!fs.existsSync(program)) throw new Error(`${program} does not exist: build the program first`);
  const displayName = await ensureDisplay();
  const ownDataHome = !options.dataHome;
  const dataHome = options.dataHome || makeTemp('vl-e2e-data-');
  const runtimeDir = makeTemp('vl-e2e-run-');
  fs.chmodSync(runtimeDir, 0o700);
  const appDir = path.join(dataHome, 'vesperlumen');
  fs.mkdirSync(appDir, { recursive: true });
  if (options.prepare) await options.prepare(appDir);
  const logPath = path.join(runtimeDir, 'output.log');
  const logFd = fs.openSync(logPath, 'a');
  const env = {
    ...process.env,
    DISPLAY: displayName,
    XDG_DATA_HOME: dataHome,
    XDG_RUNTIME_DIR: runtimeDir,
    NO_AT_BRIDGE: '1',
    ...(options.endpoints ? endpointEnv(options.endpoints) : {}),
    ...(options.printPdf ? { VL_TEST_PRINT_PDF: options.printPdf } : {}),
    ...(options.closeDelayMs ? { VL_TEST_CLOSE_DELAY_MS: String(options.closeDelayMs) } : {}),
    ...(options.env || {}),
  };
  return { program, ownDataHome, dataHome, runtimeDir, appDir, logPath, logFd, env };
}

export async function launch(options = {}) {
  const { program, ownDataHome, dataHome, runtimeDir, appDir, logPath, logFd, env } = await prepareRun(options);
  const port = await freePort();
  const driverProc = track(spawn('WebKitWebDriver', [`--port=${port}`], { stdio: ['ignore', logFd, logFd], env, detached: true }));
  fs.closeSync(logFd);
  const logText = () => { try { return fs.readFileSync(logPath, 'utf8'); } catch { return ''; } };

  const app = {
    dataHome, appDir, port, driver: null, logText, display: env.DISPLAY,
    stopped: false,
    async stop() {
      if (app.stopped) return;
      app.stopped = true;
      if (app.driver) {
        try { await withTimeout(app.driver.quit(), patience(10000), 'ending the WebDriver session'); } catch { /* killed below */ }
      }
      // The program saves site data when it closes: give it a moment before forcing.
      await waitFor('the program to end', () => programPids(dataHome).length === 0, 5000, 100).catch(() => {});
      await stopChild(driverProc);
      for (const pid of pidsWithDataHome(dataHome)) {
        try { process.kill(pid, 'SIGKILL'); } catch { /* gone */ }
      }
      removeTemp(runtimeDir);
      if (ownDataHome && !options.keepDataHome) removeTemp(dataHome);
    },
    // Runs script in the page (selenium executeScript); arguments follow.
    script(source, ...args) {
      return app.driver.executeScript(source, ...args);
    },
    // Calls a command through the page object; resolves with its value, rejects with its message.
    async call(name, args = {}) {
      const r = await app.driver.executeAsyncScript(
        `const [name, args, done] = arguments;
         window.vesperlumen.invoke(name, args).then((v) => done({ ok: v }), (e) => done({ err: String(e) }));`,
        name, args);
      if ('err' in r) throw new Error(r.err);
      return r.ok;
    },
    // Calls an export of js/api by name with JSON-able arguments.
    async api(fn, ...args) {
      const r = await app.driver.executeAsyncScript(
        `const [fn, args, done] = arguments;
         import('app://localhost/js/api.js')
           .then((api) => api[fn](...args))
           .then((v) => done({ ok: v === undefined ? null : v }), (e) => done({ err: String(e) }));`,
        fn, args);
      if ('err' in r) throw new Error(r.err);
      return r.ok;
    },
    async screenshot(name = 'screen') {
      return screenshotOf(env.DISPLAY, name);
    },
    // xprop/xwininfo against the test display.
    x11(tool, args) {
      return execFileSync(tool, args, { env: { ...process.env, DISPLAY: env.DISPLAY }, timeout: patience(10000) }).toString();
    },
  };

  try {
    await waitFor('WebKitWebDriver', async () => {
      const res = await fetch(`http://127.0.0.1:${port}/status`);
      return res.ok;
    }, 15000, 100);
    const capabilities = {
      browserName: 'vesperlumen',
      'webkitgtk:browserOptions': { binary: program, args: ['--automation', ...(options.args || [])] },
    };
    const driver = new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities(capabilities).build();
    app.driver = driver;
    // A program that stops in its set-up step leaves a PANIC line: fail at once then.
    let watching = true;
    const panicked = (async () => {
      while (watching) {
        try {
          if (fs.readFileSync(path.join(appDir, 'logs', 'vesperlumen.log'), 'utf8').includes(' PANIC ')) {
            throw new Error('the program stopped at start');
          }
        } catch (e) {
          if (e.code !== 'ENOENT') throw e;
        }
        await sleep(200);
      }
    })();
    try {
      await withTimeout(Promise.race([Promise.resolve(driver.getSession()), panicked]), patience(60000), 'starting the program');
    } finally {
      watching = false;
    }
    await app.driver.manage().setTimeouts({ script: patience(20000), pageLoad: patience(30000) });
    // Loaded, and shown: the page stays hidden until its first screen is complete.
    await waitFor('the control page', () => app.script(
      "return document.readyState === 'complete' && typeof window.vesperlumen === 'object'"
      + " && !document.documentElement.classList.contains('starting')"), 30000, 100);
    return app;
  } catch (e) {
    const out = logText();
    let programLog = '';
    try { programLog = fs.readFileSync(path.join(appDir, 'logs', 'vesperlumen.log'), 'utf8'); } catch { /* none */ }
    await app.stop();
    e.message += `\n--- WebKitWebDriver output ---\n${out.slice(-3000)}\n--- program log ---\n${programLog.slice(-3000)}`;
    throw e;
  }
}

// Starts the program without WebDriver (no automation), for tests that need
// what a WebDriver session does not survive, such as a crashed web process.
// Resolves once the program's log folder exists; stop() ends it.
export async function runProgram(options = {}) {
  const { program, ownDataHome, dataHome, runtimeDir, appDir, logPath, logFd, env } = await prepareRun(options);
  const child = track(spawn(program, options.args || [], {
    stdio: ['ignore', logFd, logFd],
    detached: true,
    env,
  }));
  fs.closeSync(logFd);
  const run = {
    child, dataHome, appDir, display: env.DISPLAY,
    screenshot: (name = 'screen') => screenshotOf(env.DISPLAY, name),
    logText: () => { try { return fs.readFileSync(logPath, 'utf8'); } catch { return ''; } },
    programLog: () => { try { return fs.readFileSync(path.join(appDir, 'logs', 'vesperlumen.log'), 'utf8'); } catch { return ''; } },
    pids: () => pidsWithDataHome(dataHome),
    async stop() {
      await stopChild(child);
      for (const pid of pidsWithDataHome(dataHome)) { try { process.kill(pid, 'SIGKILL'); } catch { /* gone */ } }
      removeTemp(runtimeDir);
      if (ownDataHome) removeTemp(dataHome);
    },
  };
  await waitFor('the program to start', () => {
    if (child.exitCode !== null) throw new Error(`the program ended with ${child.exitCode}: ${run.logText().slice(-2000)}`);
    return fs.existsSync(path.join(appDir, 'logs'));
  }, 20000, 50).catch(async (e) => { await run.stop(); throw e; });
  return run;
}

export async function stopAll() {
  for (const child of [...children]) {
    if (display && (child === display.xvfb || child === display.wm)) continue;
    await stopChild(child);
  }
  if (display) {
    await stopChild(display.wm);
    await stopChild(display.xvfb);
    display = null;
  }
  for (const dir of [...tempDirs]) removeTemp(dir);
}

// Last resort when a test file dies without running its after-hooks. The
// children run in process groups of their own, so they would outlive it.
function killEverything() {
  for (const child of children) killTree(child, 'SIGKILL');
  // daemons the program's session started (D-Bus, accessibility) left its group
  for (const dir of tempDirs) {
    for (const pid of pidsWithDataHome(dir)) { try { process.kill(pid, 'SIGKILL'); } catch { /* gone */ } }
  }
  for (const dir of tempDirs) { try { fs.rmSync(dir, { recursive: true, force: true }); } catch { /* ignore */ } }
}
process.on('exit', killEverything);
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  process.once(signal, () => {
    killEverything();
    process.exit(128 + (signal === 'SIGINT' ? 2 : signal === 'SIGTERM' ? 15 : 1));
  });
}
