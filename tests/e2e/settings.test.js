// The Settings dialog in the real program: opened once by its shortcut, its
// pages, the resets (each asks first), and the update section against a local
// HTTPS server that the test program is pointed at.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { startHttpsServer } from '../support/https-server.js';
import { launch, stopAll } from './harness.js';
import { choose, clickButton, dialogTitle, openTab, pressInMain, settledScreenshot, waitFor } from './support.js';

after(stopAll);

const FEED = '/updates/latest.json';
const dialogCount = (app) => app.script("return document.querySelectorAll('.modal').length");
const pref = (app, key) => app.script('return localStorage.getItem(arguments[0])', key);

async function openSettings(app) {
  // The shortcut works once the window's views are built.
  await waitFor('the Settings dialog', async () => {
    if ((await dialogTitle(app)) === 'Settings') return true;
    await pressInMain(app, 'ctrl+comma');
    return (await dialogTitle(app)) === 'Settings';
  }, 20000, 500);
}

const settingsTab = (app, label) => clickButton(app, label, '.settings-tabs');

const selectText = (app, selectLabel) => app.script(
  'return document.querySelector(`.select-btn[aria-label="${arguments[0]}"]`).textContent', selectLabel);
const resetStatus = (app) => app.script("return document.querySelector('.reset-status').textContent");

test('Settings opens once, and each reset asks first and says what it did', async () => {
  const app = await launch();
  try {
    await openTab(app, 'songs'); // the window's controls are wired
    await app.script("document.getElementById('btn-autolive').click()");
    assert.equal(await pref(app, 'autoLive'), '0');
    await openSettings(app);
    await pressInMain(app, 'ctrl+comma');
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(await dialogCount(app), 1, 'a second request opens no second dialog');
    await waitFor('the version', async () => (await app.script(
      "return document.querySelector('.app-version').textContent")) === 'VesperLumen 0.1.0');

    await choose(app, 'Colour mode', 'Dark');
    assert.equal(await app.script('return document.documentElement.dataset.theme'), 'dark');
    assert.equal(await pref(app, 'theme'), 'dark');
    await settledScreenshot(app, 'settings-general-dark');
    await choose(app, 'Check for updates automatically', 'Never');
    assert.equal(await pref(app, 'updateCheck'), '0');

    // Fonts by language: one card per language of the library; a change is saved at once.
    await settingsTab(app, 'Fonts');
    const cards = () => app.script("return [...document.querySelectorAll('.lang-card-title')].map((t) => t.textContent)");
    await waitFor('the language cards', async () => (await cards()).length > 0);
    assert.deepEqual((await cards()).sort(), ['English (en)', 'Malayalam (ml)', 'Tamil (ta)']);
    const langFonts = async () => JSON.parse(await pref(app, 'display') ?? '{}').langFonts ?? {};
    await choose(app, 'Malayalam weight', 'Bold', '.modal');
    await choose(app, 'Malayalam size', '120%', '.modal');
    assert.deepEqual(await langFonts(), { ml: { weight: 700, scale: 120 } });
    const sample = () => app.script(`const card = [...document.querySelectorAll('.lang-card')]
      .find((c) => c.querySelector('.lang-card-title').textContent === 'Malayalam (ml)');
      return getComputedStyle(card.querySelector('.lang-sample .line')).fontWeight;`);
    assert.equal(await sample(), '700');
    await settledScreenshot(app, 'settings-fonts-dark');
    await choose(app, 'Malayalam weight', 'Same as theme', '.modal');
    await choose(app, 'Malayalam size', '100% (normal)', '.modal');
    assert.deepEqual(await langFonts(), {}, 'a card back to the theme leaves no style');

    await settingsTab(app, 'Problems & reset');
    await clickButton(app, 'Reset themes and settings');
    await waitFor('the question', async () => (await dialogTitle(app)) === 'Reset themes and settings');
    const question = await app.script("return [...document.querySelectorAll('.modal-body')].pop().textContent");
    assert.match(question, /^Will be reset: All themes go back to the originals, the built-in themes/);
    assert.match(question, /Not touched: Songs, the Bible, events and run sheets, and imported media/);
    assert.equal(await app.script('return document.activeElement.textContent'), 'Cancel');
    await clickButton(app, 'Cancel');
    await waitFor('the question closed', async () => (await dialogCount(app)) === 1);
    assert.equal(await resetStatus(app), '');
    assert.equal(await pref(app, 'theme'), 'dark', 'cancelled: nothing reset');

    await clickButton(app, 'Reset settings');
    await waitFor('the question', async () => (await dialogTitle(app)) === 'Reset settings');
    await settledScreenshot(app, 'settings-reset-question-dark');
    await clickButton(app, 'Reset');
    await waitFor('done', async () => (await resetStatus(app)) === 'Done.');
    assert.equal(await pref(app, 'theme'), null);
    assert.equal(await pref(app, 'updateCheck'), null);
    assert.equal(await pref(app, 'autoLive'), null);
    assert.equal(await app.script("return document.getElementById('btn-autolive').getAttribute('aria-pressed')"), 'true');
    await settingsTab(app, 'General');
    assert.equal(await selectText(app, 'Colour mode'), 'Match system');
    assert.equal(await selectText(app, 'Check for updates automatically'), 'Once a day');

    // The themes reset runs the back end's reset; whatever that answers is what the operator reads.
    const themes = await app.call('list_themes').then(() => 'there', (e) => e.message);
    await settingsTab(app, 'Problems & reset');
    await clickButton(app, 'Reset themes');
    await waitFor('the question', async () => (await dialogTitle(app)) === 'Reset themes');
    await clickButton(app, 'Reset');
    const expected = themes === 'there' ? 'Done.' : 'The command reset_themes is not available in this build.';
    await waitFor('the themes reset answered', async () => (await resetStatus(app)) === expected);

    await pressInMain(app, 'Escape');
    await waitFor('the dialog closed', async () => (await dialogCount(app)) === 0);
    await openSettings(app);
    assert.equal(await dialogCount(app), 1, 'after closing it opens again');
  } finally {
    await app.stop();
  }
});

test('the update section finds a newer version and says which way a check failed', async () => {
  const server = await startHttpsServer();
  const site = `localhost:${server.port}`;
  const feed = (record) => ({ [FEED]: { body: JSON.stringify(record), headers: { 'content-type': 'application/json' } } });
  const download = `https://${site}/dl/vesperlumen.tar.gz`;
  server.setRoutes(feed({
    version: 'v9.9.9', released: '2031-02-03', notes: 'Faster search.\nA new editor.', downloads: { linux: download },
  }));
  const app = await launch({ endpoints: { updateSite: site, caFile: server.caFile } });
  try {
    // The check at start found it: the Settings button is marked, the dialog shows it without a check.
    await waitFor('the update mark', () => app.script(
      "return document.getElementById('btn-settings').classList.contains('has-update')"), 20000);
    await openSettings(app);
    const box = () => app.script("return document.querySelector('.update-box')?.innerText ?? null");
    await waitFor('the newer version', async () => /Version 9\.9\.9 is available \(2031-02-03\)/.test(await box()));
    assert.equal(await app.script("return document.querySelector('.update-notes').textContent"),
      'Faster search.\nA new editor.');
    assert.match(await box(), /Close VesperLumen, then open the downloaded file\./);
    assert.match(await app.script("return document.querySelector('.settings-page').textContent"),
      new RegExp(`Reads one small file from ${site}, once a day`));
    await app.script("document.documentElement.dataset.theme = 'dark'");
    await settledScreenshot(app, 'settings-update-dark');
    await app.script("document.documentElement.dataset.theme = 'light'");
    await settledScreenshot(app, 'settings-update-light');

    // Download hands the link to the desktop; a refusal is shown, never swallowed.
    await clickButton(app, 'Download');
    await new Promise((r) => setTimeout(r, 1500));
    const refusal = await app.script("return document.querySelector('.update-box .form-error').textContent");
    const opened = await app.call('open_download', { url: download }).then(() => '', (e) => e.message);
    assert.equal(refusal, opened, 'the button shows what the desktop answered');

    const line = () => app.script("return document.querySelector('.update-line').textContent");
    const check = async (routes) => {
      server.setRoutes(routes);
      await clickButton(app, 'Check for updates');
      await waitFor('the check to end', () => app.script(
        "const b = [...document.querySelectorAll('.modal button')].find((n) => n.textContent === 'Check for updates');"
        + " return !b.disabled && !/Checking/.test(document.querySelector('.update-line').textContent);"), 40000);
      return line();
    };
    const offline = `Could not reach ${site}. Check the internet connection and try again.`;
    assert.equal(await check(feed({ version: '0.1.0' })), 'You are up to date (version 0.1.0).');
    assert.equal(await box(), null, 'no newer version any more');
    assert.equal(await app.script("return document.getElementById('btn-settings').classList.contains('has-update')"), false);
    assert.equal(await check({}), 'No update has been published yet.');
    assert.equal(await check(feed({ version: 5 })), 'The update file is not valid.', 'a bad record');
    assert.equal(await check({ [FEED]: { body: '{"version": "9.9.9",' } }), 'The update file is not valid.', 'a cut record');
    assert.equal(await check(feed({ version: 'soon' })), 'The update file has no valid version.');
    assert.equal(await check({ [FEED]: { status: 500, body: 'down' } }), `${site} answered with an error (500).`);
    assert.equal(await check({ [FEED]: { body: JSON.stringify({ version: '9.9.9', notes: 'n'.repeat(4000) }), dropAfter: 100 } }),
      'The update file could not be read.', 'a file cut off');
    server.requests.length = 0;
    assert.equal(await check({
      [FEED]: { status: 302, headers: { location: `https://other.localhost:${server.port}${FEED}` } },
    }), `The update file moved somewhere that is not ${site}.`, 'a redirect to a foreign host');
    assert.deepEqual(server.requests.map((r) => r.host), [site], 'the foreign host was never asked');
    assert.equal(await check({ [FEED]: { drop: true } }), offline, 'no answer');
    assert.equal(await check(feed({ version: '10.0.0' })), '');
    await waitFor('the newer version again', async () => /Version 10\.0\.0 is available/.test(await box()));
  } finally {
    await app.stop();
    await server.close();
  }
});
