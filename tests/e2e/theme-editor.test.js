// The Themes tab in the real program: a built-in theme edited with the mouse
// (a real drag over the canvas) and the properties pane, seen on the stream
// window, undone; a reset while a save is pending; export and import through
// the file dialogs; the editor in light and dark.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { launch, pidsWithDataHome, stopAll } from './harness.js';
import { openStreamWindow } from './screens-support.js';
import {
  activateControlWindow, choose as chooseOption, clickButton, clickElement, controlWindowToFront, dialogTitle, openTab, pageToScreen,
  pressInMain, pressKeys, scriptIn, settledScreenshot, sleep, songLive, typeText, waitFor,
} from './support.js';

after(stopAll);

const themeRows = (app) => app.script("return [...document.querySelectorAll('#themes-list-body .row')].map((r) => r.textContent)");
const layerNames = (app) => app.script("return [...document.querySelectorAll('#layers-host .layer-row .layer-name')].map((r) => r.textContent)");
const status = (app) => app.script("return document.getElementById('theme-status').textContent");

async function openThemes(app) {
  await openTab(app, 'themes');
  await waitFor('the first theme open', async () => (await layerNames(app)).length > 0, 20000);
}

const storedTheme = async (app, name) => (await app.call('list_themes')).find((row) => row.name === name);
const field = (label) => `document.querySelector('#theme-form [aria-label="${label}"]')`;
const focusedLabel = (app) => app.script("return document.activeElement?.closest('#theme-form') ? document.activeElement.getAttribute('aria-label') ?? document.activeElement.textContent : null");

test('a built-in theme moved by a drag and recoloured shows on the stream window, and undo takes it back', async () => {
  const app = await launch();
  try {
    const main = await app.driver.getWindowHandle();
    const stream = await openStreamWindow(app);

    // A song live, so the theme's text layers have something to show.
    await songLive(app);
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
    await controlWindowToFront(app);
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

    // A font of this computer for the group, by mouse from the font list.
    const fontName = await app.script(`document.querySelector('#theme-form .select-btn[aria-label="Font"]').click();
      const rows = [...document.querySelectorAll('.select-popup .row')].map((r) => r.textContent);
      document.querySelector('#theme-form .select-btn[aria-label="Font"]').click();
      return rows.find((r) => r === 'DejaVu Serif') ?? rows[2];`);
    assert.ok(fontName, 'an installed font is offered');
    await chooseOption(app, 'Font', fontName);
    await waitFor('the font saved', async () => (await storedTheme(app, name)).theme.layers.at(-1).font === fontName);
    const streamFont = () => scriptIn(app, stream, main, "return getComputedStyle(document.querySelector('.layer-lyrics')).fontFamily");
    await waitFor('the font on the stream window', async () => (await streamFont()).includes(fontName));

    // Undo on the canvas, with the keys.
    await app.script("document.querySelector('.canvas-overlay').focus()");
    await pressInMain(app, 'ctrl+z');
    await waitFor('the font undone on the stream window', async () => !(await streamFont()).includes(fontName));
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

test('a change that cannot be stored leaves the stream window on the stored theme and says why', async () => {
  const app = await launch();
  try {
    const main = await app.driver.getWindowHandle();
    const stream = await openStreamWindow(app);
    await songLive(app);
    await openThemes(app);
    const name = (await themeRows(app))[0].replace(/default$/, '');
    const { id } = await storedTheme(app, name);
    const places = () => scriptIn(app, stream, main,
      "return [...document.querySelectorAll('.layer-host .layer')].map((l) => l.getAttribute('style')).join('|')");
    const shown = await waitFor('the song on the stream window', async () => (await scriptIn(app, stream, main,
      "return !!document.querySelector('.layer-lyrics .line')")) && places());

    // The theme goes from the store behind the editor's back: its next save fails.
    await app.call('delete_theme', { id });
    await clickButton(app, 'Position', '#theme-form');
    await app.script(`const left = ${field('Left')};
      left.value = String(Number(left.value) - 1); left.dispatchEvent(new Event('change'));`);
    await waitFor('the refusal on the status line', async () => /not found/.test(await status(app)));
    await waitFor('the stream window on the stored theme', async () => (await places()) === shown);
    assert.ok((await themeRows(app)).some((row) => row.startsWith(name)), 'the list keeps the row');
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

const allLayers = (theme) => theme.layers.flatMap((l) => [l, ...(l.children ?? [])]);

// The first theme open with a new layer added from the menu (a text kind goes into the selected
// group); answers a reader of that layer as stored, and the theme's id.
async function withNewLayer(app, choice) {
  await openThemes(app);
  const { id, theme } = (await app.call('list_themes'))[0];
  const known = new Set(allLayers(theme).map((l) => l.id));
  const added = async () => {
    const row = (await app.call('list_themes')).find((r) => r.id === id);
    return allLayers(row.theme).find((l) => !known.has(l.id)) ?? null;
  };
  await chooseOption(app, 'Add a layer', choice);
  await waitFor('the new layer saved', added);
  return { added, id };
}

test('Left, Top, Width and Height are typed in a row with Tab; a long theme name is kept whole, also in its copy', async () => {
  const app = await launch();
  try {
    const { added, id } = await withNewLayer(app, 'Rectangle');
    const stored = async () => (await app.call('list_themes')).find((row) => row.id === id);
    await clickButton(app, 'Position', '#theme-form');

    await clickElement(app, field('Left'));
    await waitFor('Left has the keyboard', async () => (await focusedLabel(app)) === 'Left');
    pressKeys(app, 'ctrl+a');
    for (const [value, next] of [['2', 'Top'], ['10', 'Width'], ['50', 'Height']]) {
      typeText(app, value);
      pressKeys(app, 'Tab');
      await waitFor(`${next} has the keyboard`, async () => (await focusedLabel(app)) === next);
    }
    typeText(app, '30');
    pressKeys(app, 'Tab');
    await waitFor('the four values saved', async () => {
      const { x, y, w, h } = await added();
      return JSON.stringify([x, y, w, h]) === '[2,10,50,30]';
    });
    assert.notEqual(await focusedLabel(app), null, 'the keyboard stays in the panel after Height');

    // A name longer than sixty characters, typed and left with Tab, then duplicated.
    const long = 'Sunday morning service with the youth band, the choir and our guests';
    assert.ok(long.length > 60);
    await clickButton(app, 'Whole theme', '#theme-form');
    await clickElement(app, field('Name'));
    pressKeys(app, 'ctrl+a');
    typeText(app, long);
    pressKeys(app, 'Tab');
    await waitFor('the whole name saved', async () => (await stored()).name === long, 20000);
    assert.ok((await themeRows(app)).some((row) => row.startsWith(long)), 'the list shows it whole');
    await clickElement(app, "document.getElementById('btn-theme-duplicate')");
    await waitFor('the copy under the whole name', async () => (await app.call('list_themes')).some((row) => row.name === `${long} copy`));
  } finally {
    await app.stop();
  }
});

test('Alt pressed during a drag turns snapping off at once, and releasing it turns it back on', async () => {
  const app = await launch();
  try {
    const { added } = await withNewLayer(app, 'Rectangle');
    // The new rectangle (30, 40, 40, 20) in front: its left edge is dragged to 3 pixels right of the 5 % line.
    const at = await app.script(`const item = document.querySelector('.canvas-item.selected');
      const r = item.getBoundingClientRect();
      const o = document.querySelector('.canvas-overlay').getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2, width: o.width, left: parseFloat(item.style.left) };`);
    assert.equal(at.left, 30);
    await activateControlWindow(app);
    const toScreen = await pageToScreen(app);
    const [sx, sy] = toScreen(at.x, at.y);
    const dx = Math.round(((5 - at.left) / 100) * at.width) + 3;
    const shown = () => app.script(`return { left: parseFloat(document.querySelector('.canvas-item.selected').style.left),
      guides: document.querySelectorAll('.canvas-guide').length }`);
    app.x11('xdotool', ['mousemove', '--sync', String(sx), String(sy), 'mousedown', '1']);
    app.x11('xdotool', ['mousemove', '--sync', String(sx + 40), String(sy)]);
    app.x11('xdotool', ['mousemove', '--sync', String(sx + dx), String(sy)]);
    const raw = at.left + (dx / at.width) * 100;
    await waitFor('the edge snapped to 5 %', async () => {
      const s = await shown();
      return s.guides > 0 && s.left === 5;
    });
    try {
      app.x11('xdotool', ['keydown', 'Alt_L']);
      await waitFor('the edge where the pointer put it', async () => {
        const s = await shown();
        return s.guides === 0 && Math.abs(s.left - raw) < 0.05;
      });
      app.x11('xdotool', ['mousemove', '--sync', String(sx + dx + 1), String(sy)]);
      await waitFor('still free with Alt held', async () => {
        const s = await shown();
        return s.guides === 0 && Math.abs(s.left - (raw + 100 / at.width)) < 0.05;
      });
    } finally {
      app.x11('xdotool', ['keyup', 'Alt_L']);
    }
    await waitFor('snapped again once Alt is up', async () => {
      const s = await shown();
      return s.guides > 0 && s.left === 5;
    });
    app.x11('xdotool', ['mouseup', '1']);
    await waitFor('the snapped place saved', async () => (await added()).x === 5);
    assert.match(await app.script("return document.querySelector('.canvas-hint').textContent"),
      /Start a drag, then hold Alt to move without snapping\./);
  } finally {
    await app.stop();
  }
});

const programRunning = (dataHome) => pidsWithDataHome(dataHome).some((pid) => {
  try { return fs.readFileSync(`/proc/${pid}/comm`, 'utf8').trim() === 'vesperlumen'; } catch { return false; }
});

test('an edit made just before the control window is closed is stored when the program comes back', async () => {
  const first = await launch({ keepDataHome: true });
  let name;
  let left;
  try {
    await openThemes(first);
    name = (await themeRows(first))[0].replace(/default$/, '');
    const before = await storedTheme(first, name);
    await clickButton(first, 'Position', '#theme-form');
    left = before.theme.layers.at(-1).x === 2 ? 3 : 2;
    // The edit, then Alt+F4 at once: well within the save delay.
    await controlWindowToFront(first);
    await first.script(`const field = document.querySelector('#theme-form input[aria-label="Left"]');
      field.value = arguments[0]; field.dispatchEvent(new Event('change'));`, String(left));
    first.x11('xdotool', ['key', '--clearmodifiers', 'alt+F4']);
    await waitFor('the program to end', () => !programRunning(first.dataHome), 15000);
  } finally {
    await first.stop();
  }
  const again = await launch({ dataHome: first.dataHome });
  try {
    const row = await storedTheme(again, name);
    assert.equal(row.theme.layers.at(-1).x, left);
  } finally {
    await again.stop();
    fs.rmSync(first.dataHome, { recursive: true, force: true });
  }
});

test('a name typed and left by a tab switch with Ctrl+2 is stored', async () => {
  const app = await launch();
  try {
    const layer = await withNewLayer(app, 'Next slide');
    await clickElement(app, field('Name'));
    pressKeys(app, 'ctrl+a');
    typeText(app, 'Words block');
    pressKeys(app, 'ctrl+2');
    await waitFor('the Songs tab', () => app.script("return document.getElementById('tab-songs').getAttribute('aria-selected') === 'true'"));
    await waitFor('the name saved', async () => (await layer.added()).name === 'Words block', 20000);
  } finally {
    await app.stop();
  }
});

test('a label typed and closed at once with Alt+F4 is stored when the program comes back', async () => {
  const first = await launch({ keepDataHome: true });
  let id;
  let layerId;
  try {
    const layer = await withNewLayer(first, 'Next slide');
    ({ id } = layer);
    layerId = (await layer.added()).id;
    await clickButton(first, 'Content', '#theme-form');
    await clickElement(first, field('Label'));
    pressKeys(first, 'ctrl+a');
    typeText(first, 'Coming up');
    pressKeys(first, 'alt+F4');
    await waitFor('the program to end', () => !programRunning(first.dataHome), 15000);
  } finally {
    await first.stop();
  }
  const again = await launch({ dataHome: first.dataHome });
  try {
    const { theme } = (await again.call('list_themes')).find((row) => row.id === id);
    assert.equal(allLayers(theme).find((l) => l.id === layerId).text, 'Coming up');
  } finally {
    await again.stop();
    fs.rmSync(first.dataHome, { recursive: true, force: true });
  }
});

test('the properties rows follow the kind: a rectangle made a line, a fixed text size, clock options, a title added to the group; Shift+Down picks a range', async () => {
  const app = await launch();
  try {
    await openThemes(app);
    const name = (await themeRows(app))[0].replace(/default$/, '');
    const front = async () => (await storedTheme(app, name)).theme.layers.at(-1);
    const rowLabels = () => app.script("return [...document.querySelectorAll('#theme-form .setting-label')].map((n) => n.textContent)");
    const hints = () => app.script("return [...document.querySelectorAll('#theme-form .hint')].map((n) => n.textContent)");

    // A new rectangle has no border; as a line it gets a stroke it can be seen by.
    await chooseOption(app, 'Add a layer', 'Rectangle');
    await waitFor('the rectangle saved', async () => (await front()).shape === 'rectangle');
    await clickButton(app, 'Look', '#theme-form');
    assert.ok((await rowLabels()).includes('Corner radius'));
    await app.script("document.querySelector('#theme-form .swatch[aria-label=\"Border colour: Yellow\"]').click()");
    await waitFor('the border colour saved', async () => (await front()).border_color === '#ffe066');
    await clickButton(app, 'None', '#theme-form');
    await waitFor('no border colour', async () => (await front()).border_color === null);
    await chooseOption(app, 'Shape', 'Line');
    await waitFor('the line saved', async () => {
      const layer = await front();
      return layer.shape === 'line' && layer.border_width === 4 && layer.fill_mode === 'solid';
    });
    const lineRows = await rowLabels();
    for (const label of ['Fill', 'Colour', 'Fill opacity', 'Thickness', 'Style', 'Shadow', 'Opacity']) assert.ok(lineRows.includes(label), label);
    for (const label of ['Corner radius', 'Border colour', 'Border style']) assert.ok(!lineRows.includes(label), label);
    await chooseOption(app, 'Fill', 'Gradient');
    await waitFor('two colour rows', async () => (await rowLabels()).includes('Colour 2'));

    // A clock at 12 hours with seconds.
    await chooseOption(app, 'Add a layer', 'Clock');
    await waitFor('the clock saved', async () => (await front()).kind === 'clock');
    await clickButton(app, 'Content', '#theme-form');
    assert.ok((await hints()).includes('Shows the current time on this screen.'));
    assert.ok(!(await rowLabels()).includes('When empty'), 'a clock is never empty');
    await chooseOption(app, 'Format', '12-hour (1:30 PM)');
    await chooseOption(app, 'Seconds', 'Yes');
    await waitFor('the clock options saved', async () => {
      const layer = await front();
      return layer.clock_format === '12h' && layer.show_seconds === true;
    });

    // The clock's text at a fixed size: its size in pixels, and whether long text shrinks.
    await clickButton(app, 'Style', '#theme-form');
    await app.script(`const field = document.querySelector('#theme-form input[aria-label="Fixed size"]');
      field.value = '5'; field.dispatchEvent(new Event('change'));`);
    await waitFor('the size hint', async () => (await hints()).includes('About 54 px on a 1080p screen, 36 px on 720p.'));
    await chooseOption(app, 'Long text', 'Keep the size (may overflow)');
    await chooseOption(app, 'Vertical', 'Bottom');
    await chooseOption(app, 'Line spacing', 'Loose');
    await waitFor('the text style saved', async () => {
      const layer = await front();
      return layer.size === 5 && layer.shrink === false && layer.valign === 'bottom' && layer.line_height === 1.75;
    });
    await chooseOption(app, 'Line spacing', 'Same as theme');
    await waitFor('the spacing back to the theme', async () => (await front()).line_height === null);

    // A title added from the group's Layout tab goes into the group.
    await app.script(`const row = [...document.querySelectorAll('#layers-host .layer-row')]
      .find((r) => r.querySelector('.layer-name').textContent === 'Text'); row.click();`);
    await clickButton(app, 'Layout', '#theme-form');
    await clickButton(app, 'Title', '#theme-form');
    await waitFor('a title in the group', async () => {
      const group = (await storedTheme(app, name)).theme.layers.find((l) => l.kind === 'group');
      return group.children.at(-1)?.kind === 'title' && group.children.at(-1).scale === 100;
    });
    await clickButton(app, 'Content', '#theme-form');
    assert.ok((await rowLabels()).includes('Width share'), 'a member has a width share');

    // Shift+Down twice from the group's row picks it and the two rows under it.
    await app.script(`const row = [...document.querySelectorAll('#layers-host .layer-row')]
      .find((r) => r.querySelector('.layer-name').textContent === 'Text'); row.click();
      document.querySelector('#layers-host .layer-list').focus();`);
    await pressInMain(app, 'shift+Down', 'shift+Down');
    await waitFor('three rows picked', () => app.script(
      "return document.querySelector('#theme-form .banner')?.textContent === '3 layers selected'"));
    await pressInMain(app, 'shift+Up');
    await waitFor('two rows picked', () => app.script(
      "return document.querySelector('#theme-form .banner')?.textContent === '2 layers selected'"));
    assert.equal(await app.script("return document.querySelectorAll('#layers-host .layer-row .icon').length"),
      (await layerNames(app)).length, 'every row has its icon');
  } finally {
    await app.stop();
  }
});
