// The Themes tab in the real program: a built-in theme edited with the mouse
// (a real drag over the canvas) and the properties pane, seen on the stream
// window, undone; a reset while a save is pending; export and import through
// the file dialogs; the editor in light and dark.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { Key } from 'selenium-webdriver';
import { launch, stopAll } from './harness.js';
import { choose, openScreensTab } from './screens-support.js';
import {
  choose as chooseOption, clickButton, dialogTitle, keys, openTab, pressInMain, scriptIn, settledScreenshot, sleep, switchToLabel, waitFor,
} from './support.js';

after(stopAll);

const themeRows = (app) => app.script("return [...document.querySelectorAll('#themes-list-body .row')].map((r) => r.textContent)");
const layerNames = (app) => app.script("return [...document.querySelectorAll('#layers-host .layer-row .layer-name')].map((r) => r.textContent)");
const status = (app) => app.script("return document.getElementById('theme-status').textContent");

async function openThemes(app) {
  await openTab(app, 'themes');
  await waitFor('the first theme open', async () => (await layerNames(app)).length > 0, 20000);
}

// Screen position of a point of the page: the pointer is moved there and the page says where it landed.
async function pageToScreen(app) {
  await app.script("window.__pointer = null; document.addEventListener('mousemove', (e) => { window.__pointer = [e.clientX, e.clientY]; })");
  app.x11('xdotool', ['mousemove', '--sync', '700', '600']);
  app.x11('xdotool', ['mousemove', '--sync', '701', '601']);
  const [x, y] = await waitFor('the pointer in the page', () => app.script('return window.__pointer'), 5000);
  return (px, py) => [Math.round(px + 701 - x), Math.round(py + 601 - y)];
}

const storedTheme = async (app, name) => (await app.call('list_themes')).find((row) => row.name === name);

test('a built-in theme moved by a drag and recoloured shows on the stream window, and undo takes it back', async () => {
  const app = await launch();
  try {
    const main = await app.driver.getWindowHandle();
    await openScreensTab(app);
    await choose(app, 1, 'Use this window', 'Yes');
    await app.script("document.getElementById('btn-output').click()");
    const stream = await switchToLabel(app, 'out-stream');
    await app.driver.switchTo().window(main);

    // A song live, so the theme's text layers have something to show.
    await openTab(app, 'songs');
    await app.script(`const box = document.getElementById('search');
      box.focus(); box.value = ''; box.dispatchEvent(new Event('input'));`);
    await keys(app, 'morn');
    await waitFor('the hit', () => app.script(
      "return [...document.querySelectorAll('#songs-body .row')].map((r) => r.textContent).join() === 'Morning Light'"));
    await keys(app, Key.ARROW_DOWN, Key.ARROW_DOWN);
    await waitFor('the song', () => app.script("return document.getElementById('slides-title').textContent === 'Morning Light'"));
    await keys(app, Key.ENTER, Key.ENTER);
    await waitFor('the song on the stream window', () => scriptIn(app, stream, main,
      "return !!document.querySelector('.layer-lyrics .line')"));

    await openThemes(app);
    const rows = await themeRows(app);
    assert.ok(rows.length >= 2, `built-in themes listed: ${rows}`);
    assert.match(rows[0], /default$/, 'the first theme is the default');
    const name = rows[0].replace(/default$/, '');
    const before = await storedTheme(app, name);
    const group = before.theme.layers.at(-1);

    // A real drag of the front layer on the canvas, 10 % of the width to the right.
    await clickButton(app, 'Position', '#theme-form');
    const box = await app.script(`const item = [...document.querySelectorAll('.canvas-item')].pop();
      const r = item.getBoundingClientRect();
      const o = document.querySelector('.canvas-overlay').getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 2, o.width];`);
    // The stream window covers the screen: the control window comes to the front.
    const control = app.x11('xdotool', ['search', '--onlyvisible', '--name', '^VesperLumen$']).trim().split('\n')[0];
    await waitFor('the control window in front', () => {
      app.x11('xdotool', ['windowactivate', control]);
      return app.x11('xdotool', ['getactivewindow']).trim() === control;
    });
    const toScreen = await pageToScreen(app);
    const [sx, sy] = toScreen(box[0], box[1]);
    const dx = Math.round(box[2] / 10);
    app.x11('xdotool', ['mousemove', '--sync', String(sx), String(sy), 'mousedown', '1']);
    for (let step = 1; step <= 5; step++) app.x11('xdotool', ['mousemove', '--sync', String(sx + (dx * step) / 5), String(sy)]);
    app.x11('xdotool', ['mouseup', '1']);

    const moved = await waitFor('the move saved', async () => {
      const row = await storedTheme(app, name);
      return row.theme.layers.at(-1).x !== group.x ? row.theme.layers.at(-1) : null;
    });
    assert.ok(Math.abs(moved.x - Math.min(group.x + 10, 100 - group.w)) <= 2, `moved to ${moved.x}`);
    assert.equal(await app.script("return document.querySelector('#theme-form input[aria-label=\"Left\"]').value"), String(moved.x));

    // The stream window draws the stored theme: the group's left edge follows.
    const streamLeft = () => scriptIn(app, stream, main, "return document.querySelector('.layer-group')?.style.left ?? null");
    await waitFor('the moved group on the stream window', async () => (await streamLeft()) === `${(1920 * moved.x) / 100}px`);

    // Colour and font of the group from the Style tab.
    await clickButton(app, 'Style', '#theme-form');
    await app.script("document.querySelector('#theme-form .swatch[aria-label=\"Colour: Yellow\"]').click()");
    await waitFor('the colour saved', async () => (await storedTheme(app, name)).theme.layers.at(-1).color === '#ffe066');
    const streamColour = () => scriptIn(app, stream, main, "return getComputedStyle(document.querySelector('.layer-lyrics')).color");
    await waitFor('yellow on the stream window', async () => (await streamColour()) === 'rgb(255, 224, 102)');

    await chooseOption(app, 'Weight', 'Bold');
    await waitFor('the weight saved', async () => (await storedTheme(app, name)).theme.layers.at(-1).weight === 700);

    // Undo on the canvas, with the keys.
    await app.script("document.querySelector('.canvas-overlay').focus()");
    await pressInMain(app, 'ctrl+z');
    await pressInMain(app, 'ctrl+z');
    await waitFor('the colour undone', async () => (await storedTheme(app, name)).theme.layers.at(-1).color === group.color);
    await waitFor('the theme colour on the stream window', async () => (await streamColour()) !== 'rgb(255, 224, 102)');
    await pressInMain(app, 'ctrl+z');
    await waitFor('the move undone', async () => (await storedTheme(app, name)).theme.layers.at(-1).x === group.x);
    assert.equal(await app.script("return document.getElementById('btn-undo').disabled"), true);
    assert.equal(await status(app), '');

    console.log('# screenshot:', await settledScreenshot(app, 'theme-editor-light'));
    await app.script("document.documentElement.dataset.theme = 'dark'");
    console.log('# screenshot:', await settledScreenshot(app, 'theme-editor-dark'));
  } finally {
    await app.stop();
  }
});

test('a reset while a save is pending overwrites nothing and opens the first theme afresh', async () => {
  const app = await launch();
  try {
    await openThemes(app);
    const name = (await themeRows(app))[0].replace(/default$/, '');
    const before = await storedTheme(app, name);
    await clickButton(app, 'Position', '#theme-form');
    await pressInMain(app, 'ctrl+comma');
    await waitFor('the Settings dialog', async () => (await dialogTitle(app)) === 'Settings', 20000);
    await clickButton(app, 'Problems & reset', '.settings-tabs');
    await clickButton(app, 'Reset themes');
    await waitFor('the question', async () => (await dialogTitle(app)) === 'Reset themes');
    // An edit in the editor and, before its save is due, the reset.
    await app.script(`const left = document.querySelector('#theme-form input[aria-label="Left"]');
      left.value = '1'; left.dispatchEvent(new Event('change'));
      [...document.querySelectorAll('.modal button')].find((b) => b.textContent === 'Reset').click();`);
    await waitFor('the reset done', () => app.script("return document.querySelector('.reset-status')?.textContent === 'Done.'"));
    await sleep(600); // longer than the save delay: a save that was not dropped would have landed
    const after = await storedTheme(app, name);
    assert.deepEqual(after.theme, before.theme, 'the edit was not saved over the reset theme');
    await pressInMain(app, 'Escape');
    await waitFor('the editor on the first theme again', async () => app.script(
      "return document.querySelector('#theme-form input[aria-label=\"Left\"]')?.value"));
    assert.notEqual(await app.script("return document.querySelector('#theme-form input[aria-label=\"Left\"]').value"), '1');
  } finally {
    await app.stop();
  }
});

// Answers the native dialog of the title: the path typed into its name field, then Return.
async function answerDialog(app, title, keysFirst, file) {
  const find = () => {
    try {
      return app.x11('xdotool', ['search', '--name', `^${title}$`]).trim().split('\n')[0] || null;
    } catch {
      return null;
    }
  };
  const id = await waitFor(`the dialog "${title}"`, find, 15000);
  await waitFor('the dialog to have the keyboard', () => {
    app.x11('xdotool', ['windowactivate', id]);
    return app.x11('xdotool', ['getactivewindow']).trim() === id;
  });
  app.x11('xdotool', ['key', keysFirst]);
  app.x11('xdotool', ['type', '--delay', '30', file]);
  for (let attempt = 0; attempt < 4 && find(); attempt++) {
    app.x11('xdotool', ['key', 'Return']);
    await waitFor('the dialog to close', () => !find(), 3000).catch(() => {});
  }
}

test('a theme exported through the save dialog comes back through the open dialog', async () => {
  const app = await launch();
  const dir = fs.mkdtempSync(path.join(app.dataHome, 'theme-file-'));
  try {
    await openThemes(app);
    const first = (await themeRows(app))[0].replace(/default$/, '');
    await app.script("document.getElementById('btn-theme-export').click()");
    await answerDialog(app, 'Export theme', 'ctrl+a', path.join(dir, 'Mine'));
    await waitFor('the export', async () => (await status(app)) === `Saved "${first}" as a theme file.`, 20000);
    const file = path.join(dir, 'Mine.vltheme');
    assert.ok(fs.statSync(file).size > 0, 'the extension is added');

    await app.script("document.getElementById('btn-theme-import').click()");
    await answerDialog(app, 'Import theme', 'ctrl+l', file);
    await waitFor('the import', async () => /^Added ".+"\.$/.test(await status(app)), 20000);
    const rows = await themeRows(app);
    assert.equal(rows.filter((r) => r.startsWith(first)).length, 2, `${rows}`);
    assert.equal(await app.script("return document.querySelector('#themes-list-body .row[aria-selected=\"true\"]')?.textContent"),
      (await status(app)).slice('Added "'.length, -2), 'the imported theme is open');
  } finally {
    await app.stop();
  }
});

test('a duplicate made the default, its layers replaced from another theme, then deleted: the first theme is the default again; a row dragged out of its group', async () => {
  const app = await launch();
  try {
    await openThemes(app);
    const rows = await themeRows(app);
    const first = rows[0].replace(/default$/, '');
    const second = rows[1];
    await app.script("document.getElementById('btn-theme-duplicate').click()");
    await waitFor('the copy open', () => app.script(
      "return document.querySelector('#themes-list-body .row[aria-selected=\"true\"]')?.textContent === arguments[0]", `${first} copy`));
    await app.script("document.getElementById('btn-theme-default').click()");
    await waitFor('the copy is the default', async () => (await themeRows(app)).includes(`${first} copydefault`));

    await clickButton(app, 'Whole theme', '#theme-form');
    await chooseOption(app, 'Background', 'Colour');
    await app.script("document.querySelector('#theme-form .swatch[aria-label=\"Colour: Chroma green\"]').click()");
    await waitFor('a green background of its own', async () => {
      const { background } = (await storedTheme(app, `${first} copy`)).theme;
      return background.mode === 'color' && background.color === '#00b140';
    });
    await chooseOption(app, 'Copy layers from', second);
    await clickButton(app, 'Copy layers', '#theme-form');
    await waitFor('the question', async () => (await dialogTitle(app)) === 'Copy layers');
    assert.equal(await app.script("return [...document.querySelectorAll('.modal-body strong')].pop().textContent"), second);
    await clickButton(app, 'Replace layers', '.modal');
    const layersOf = async (name) => JSON.stringify((await storedTheme(app, name)).theme.layers);
    await waitFor('the layers copied', async () => (await layersOf(`${first} copy`)) === (await layersOf(second)));

    await app.script("document.getElementById('btn-theme-delete').click()");
    await waitFor('the question', async () => (await dialogTitle(app)) === 'Delete theme');
    assert.equal(await app.script("return [...document.querySelectorAll('.modal-body strong')].pop().textContent"), `${first} copy`);
    await clickButton(app, 'Delete', '.modal');
    await waitFor('the copy gone', async () => !(await themeRows(app)).some((r) => r.startsWith(`${first} copy`)));
    assert.equal(JSON.parse(await app.script("return localStorage.getItem('display')")).themeId, null);
    assert.match((await themeRows(app))[0], /default$/);
    await waitFor('the first theme open', () => app.script(
      "return document.querySelector('#themes-list-body .row[aria-selected=\"true\"]')?.textContent === arguments[0]", `${first}default`));

    // A member dragged by its row above its group's row leaves the group, in front of it.
    const [from, to] = await app.script(`const rows = [...document.querySelectorAll('#layers-host .layer-row')];
      const name = (r) => r.querySelector('.layer-name').textContent;
      const a = rows.find((r) => name(r) === 'Lyrics / verses').getBoundingClientRect();
      const b = rows.find((r) => name(r) === 'Text').getBoundingClientRect();
      return [[a.left + 40, a.top + a.height / 2], [b.left + 40, b.top + b.height * 0.1]];`);
    const toScreen = await pageToScreen(app);
    const [ax, ay] = toScreen(...from);
    const [bx, by] = toScreen(...to);
    app.x11('xdotool', ['mousemove', '--sync', String(ax), String(ay), 'mousedown', '1']);
    for (let step = 1; step <= 4; step++) {
      app.x11('xdotool', ['mousemove', '--sync', String(ax + ((bx - ax) * step) / 4), String(ay + ((by - ay) * step) / 4)]);
    }
    app.x11('xdotool', ['mouseup', '1']);
    await waitFor('the lyrics out of the group, in front', async () => {
      const { layers } = (await storedTheme(app, first)).theme;
      return layers.at(-1).kind === 'lyrics' && layers.at(-2).kind === 'group';
    });
  } finally {
    await app.stop();
  }
});
