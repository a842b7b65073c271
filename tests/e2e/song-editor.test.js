// The song editor in the real program: a new Malayalam song with chords and a
// transliteration written in it, found and shown, then deleted; a stored song
// saved without changes keeps its text; Save never makes two songs; the Text
// view warns before the cards would leave lines out; a library that cannot list
// its languages still lets the editor open; words the lyric text would read as
// a name or a transliteration are refused in their card; a song too long to
// keep, pasted or switched between views, shows its refusal in the dialog; a
// long song opens with every card, and keeps every stanza however soon it is
// saved; a song gone from the library does not open.
import { execFileSync, spawn } from 'node:child_process';
import path from 'node:path';
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { Key } from 'selenium-webdriver';
import { launch, stopAll } from './harness.js';
import { newSongEditor } from './songs-support.js';
import {
  choose, clickButton, clickElement, dialogTitle, keys, openTab, pageToScreen, pressInMain, pressKeys, settledScreenshot,
  typeText, waitFor,
} from './support.js';

after(stopAll);

const VERSE_1 = '[G]കർത്താവ് എന്റെ [C]ഇടയൻ';
const VERSE_2 = 'എനിക്കു മുട്ടു വരികയില്ല';
const CHORUS = 'ഹല്ലേലൂയ്യാ [A]സ്തോത്രം';

const dialogCount = (app) => app.script("return document.querySelectorAll('.modal').length");
const cardCount = (app) => app.script("return document.querySelectorAll('.stanza-card').length");
const slideTitle = (app) => app.script("return document.getElementById('slides-title').textContent");
const previewLines = (app) => app.script(
  "return [...document.querySelectorAll('#panes .live-monitor .layer-lyrics .line')].map((l) => l.textContent)");
const hits = (app, query) => app.api('searchSongs', query, null);

// The n-th (0-based) element matching `selector` inside the editor, clicked as a mouse would
// once it can be (a closing drop-down may still cover it for a moment).
async function clickIn(app, selector, n = 0) {
  await waitFor(`a click on ${selector}`, async () => {
    const nodes = await app.driver.findElements({ css: `.song-editor ${selector}` });
    await nodes[n].click();
    return true;
  });
}

// Another program holding `text` on the X clipboard, as a text editor does after a copy; stop() ends it.
async function holdClipboard(display, text) {
  const holder = spawn('/usr/bin/python3', ['-c', `import sys, gi
gi.require_version('Gtk', '3.0')
from gi.repository import Gtk, Gdk
Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).set_text(sys.stdin.read(), -1)
print('ready', flush=True)
Gtk.main()`], { env: { ...process.env, DISPLAY: display }, stdio: ['pipe', 'pipe', 'inherit'] });
  let out = '';
  holder.stdout.on('data', (chunk) => { out += chunk; });
  holder.stdin.end(text);
  await waitFor('the clipboard held', () => out.includes('ready'));
  return { stop: () => holder.kill() };
}

async function editLoadedSong(app) {
  await app.script("document.getElementById('btn-song-edit').click()");
  await waitFor('the editor', async () => (await dialogTitle(app)) === 'Edit song');
}

async function showSong(app, query, title) {
  await app.script(`const box = document.getElementById('search');
    box.value = arguments[0]; box.dispatchEvent(new Event('input'));`, query);
  await waitFor(`the hit ${title}`, () => app.script(
    "return document.querySelector('#songs-body .row')?.textContent === arguments[0]", title));
  await app.driver.findElement({ css: '#songs-body .row' }).click();
  await waitFor(`${title} loaded`, async () => (await slideTitle(app)) === title);
}

test('a new Malayalam song with chords: written, found, shown live, deleted', async () => {
  const app = await launch();
  try {
    await newSongEditor(app);
    assert.equal(await app.script('return document.activeElement.id'), 'song-title');
    await keys(app, 'കർത്താവ് എന്റെ ഇടയൻ');
    await choose(app, 'Language', 'Malayalam', '.modal');

    await clickIn(app, '.card-lyrics');
    await keys(app, VERSE_1, Key.ENTER, VERSE_2);
    // A chord from the picker at the cursor: D minor at the end of the second line.
    await clickIn(app, '.card-foot button');
    await waitFor('the chord picker', () => app.script("return !!document.querySelector('.chord-popover')"));
    await choose(app, 'Chord root', 'D', '.chord-popover');
    await choose(app, 'Chord type', 'Minor', '.chord-popover');
    assert.equal(await app.script("return document.querySelector('.chord-preview').textContent"), '[Dm]');
    await app.script("document.querySelector('.chord-popover .btn.primary').focus()");
    await keys(app, Key.ENTER);
    await waitFor('the chord in the lyrics', () => app.script(
      "return document.querySelector('.card-lyrics').value.endsWith('[Dm]')"));
    assert.equal(await app.script('return document.activeElement.className'), 'textarea card-lyrics');

    // The automatic reading of the verse, copied into the card to keep it.
    await clickIn(app, '.card-foot button', 1);
    const auto = await waitFor('the automatic transliteration', () => app.script(
      "const a = document.querySelector('.auto-translit'); return a.classList.contains('hint') ? null : a.textContent"));
    assert.equal(auto, 'kartthaavu ente idayan\nenikku muttu varikayilla'); // chords are not read out
    await clickButton(app, 'Edit this', '.card-translit');
    assert.equal(await app.script("return document.querySelector('.card-own-translit').value"), auto);

    await clickButton(app, 'Chorus', '.add-bar');
    assert.equal(await cardCount(app), 2);
    await keys(app, CHORUS); // the new card's lyrics have the focus
    for (const mode of ['light', 'dark']) {
      await app.script('document.documentElement.dataset.theme = arguments[0]', mode);
      await settledScreenshot(app, `song-editor-${mode}`);
    }
    await app.script("document.documentElement.dataset.theme = 'light'");

    await app.driver.actions().keyDown(Key.CONTROL).sendKeys(Key.ENTER).keyUp(Key.CONTROL).perform();
    await waitFor('the editor closed', async () => (await dialogCount(app)) === 0);
    // The saved song is revealed: selected in the list, its slides shown.
    await waitFor('the new song shown', async () => (await slideTitle(app)) === 'കർത്താവ് എന്റെ ഇടയൻ');
    const [hit] = await hits(app, 'ഇടയൻ');
    const stored = await app.api('getSong', hit.id);
    const translitLines = auto.split('\n').map((line) => `~ ${line}`);
    assert.equal(stored.body, ['#Verse 1', VERSE_1, `${VERSE_2}[Dm]`, ...translitLines, '', '#Chorus', CHORUS].join('\n'));
    assert.equal(stored.lang, 'ml');

    // Put live: the preview shows the lyrics without chords.
    await app.driver.findElement({ css: '#slides-body .row' }).click();
    await waitFor('the verse live', async () => (await previewLines(app))[0] === 'കർത്താവ് എന്റെ ഇടയൻ');

    // Edit > Delete > confirm: the output clears, the pane empties, the song is gone.
    await editLoadedSong(app);
    await clickButton(app, 'Delete');
    await waitFor('the confirmation', async () => (await dialogTitle(app)) === 'Delete song');
    assert.match(await app.script("return [...document.querySelectorAll('.modal-body')].pop().textContent"),
      /^Delete കർത്താവ് എന്റെ ഇടയൻ\? This cannot be undone\.$/);
    await clickButton(app, 'Delete');
    await waitFor('both dialogs closed', async () => (await dialogCount(app)) === 0);
    await waitFor('the output cleared', async () => (await previewLines(app)).length === 0);
    assert.equal(await slideTitle(app), 'Slides');
    assert.deepEqual(await hits(app, 'ഇടയൻ'), []);
  } finally {
    await app.stop();
  }
});

test('a stored song saved without changes keeps its text; the cards show it as stored', async () => {
  const app = await launch();
  const body = '#Verse 7\na\n\n#Chorus 2\nb\n\n#Refrain @r\nc';
  try {
    await openTab(app, 'songs');
    const id = await app.api('createSong', { title: 'Seventh Verse', lang: 'en', body });
    await showSong(app, 'Seventh', 'Seventh Verse');

    await editLoadedSong(app);
    const cards = await app.script(`return [...document.querySelectorAll('.stanza-card')].map((c) => [
      c.querySelector('.select-btn').textContent, c.querySelector('.card-number').textContent,
      c.querySelector('.card-name').hidden ? null : c.querySelector('.card-name').value,
      c.querySelector('.card-key').value, c.querySelector('.card-key').placeholder])`);
    assert.deepEqual(cards, [
      ['Verse', '1', null, '', '1'],
      ['Custom', '', 'Chorus 2', '', ''],
      ['Custom', '', 'Refrain', 'r', ''],
    ]);
    await clickButton(app, 'Save');
    await waitFor('the editor closed', async () => (await dialogCount(app)) === 0);
    assert.equal((await app.api('getSong', id)).body, body);

    // Through the Text view and back: still no change to the lyrics.
    await editLoadedSong(app);
    await clickButton(app, 'Text', '.editor-tabs');
    await waitFor('the Text view', () => app.script("return !document.querySelector('.editor-text').hidden"));
    assert.equal(await app.script("return document.getElementById('song-text').value"),
      '#Verse 1\na\n\n#Chorus 2\nb\n\n#Refrain @r\nc');
    await clickButton(app, 'Slides', '.editor-tabs');
    await waitFor('the Slides view', () => app.script("return !document.querySelector('.editor-slides').hidden"));
    await clickButton(app, 'Save');
    await waitFor('the editor closed', async () => (await dialogCount(app)) === 0);
    assert.equal((await app.api('getSong', id)).body, body);

    // A card without a label cannot keep a hotkey; Escape warns once about the change.
    await editLoadedSong(app);
    await choose(app, 'Slide type', 'No label', '.modal');
    assert.equal(await app.script("return document.querySelector('.card-key').disabled"), true);
    await keys(app, Key.ESCAPE);
    assert.equal(await app.script("return document.querySelector('.form-note').textContent"),
      'Unsaved changes. Press Escape again to discard them.');
    assert.equal(await dialogCount(app), 1);
    await keys(app, Key.ESCAPE);
    await waitFor('the editor closed', async () => (await dialogCount(app)) === 0);
    assert.equal((await app.api('getSong', id)).body, body);
  } finally {
    await app.stop();
  }
});

test('Edit reads the song as the button goes down; a press released away from it leaves no read for a later Edit', async () => {
  const app = await launch();
  try {
    await openTab(app, 'songs');
    const id = await app.api('createSong', { title: 'Pressed Song', lang: 'en', body: 'first text' });
    await showSong(app, 'Pressed', 'Pressed Song');
    const cardText = () => app.script("return document.querySelector('.card-lyrics')?.value ?? null");

    // A real click: the read started on the press opens the editor.
    await clickElement(app, "document.getElementById('btn-song-edit')");
    await waitFor('the editor', async () => (await dialogTitle(app)) === 'Edit song');
    await waitFor('its card', async () => (await cardText()) === 'first text');
    await keys(app, Key.ESCAPE);
    await waitFor('the editor closed', async () => (await dialogCount(app)) === 0);

    // Pressed, then released away from the button: no click, so no editor.
    const at = await app.script(`const r = document.getElementById('btn-song-edit').getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 2];`);
    const [x, y] = (await pageToScreen(app))(...at);
    await app.script("window.__releases = 0; document.addEventListener('pointerup', () => { window.__releases += 1; }, true)");
    app.x11('xdotool', ['mousemove', '--sync', String(x), String(y), 'mousedown', '1']);
    app.x11('xdotool', ['mousemove', '--sync', String(x), String(y + 300), 'mouseup', '1']);
    await waitFor('the release in the page', () => app.script('return window.__releases === 1'));
    await app.script('await new Promise((r) => setTimeout(r, 0));');
    assert.equal(await dialogCount(app), 0);

    // The song changes; Edit without a press (the keyboard's way) shows it as it is now.
    await app.api('updateSong', id, { title: 'Pressed Song', lang: 'en', body: 'second text' });
    await editLoadedSong(app);
    await waitFor('the changed card', async () => (await cardText()) !== null);
    assert.equal(await cardText(), 'second text');
    await keys(app, Key.ESCAPE);
  } finally {
    await app.stop();
  }
});

test('back from the Text view the cards follow the text: changed, moved and new stanzas, unchanged cards kept', async () => {
  const app = await launch();
  try {
    await openTab(app, 'songs');
    const id = await app.api('createSong', { title: 'Round Trip', lang: 'en', body: '#Verse\na\n\n#Chorus\nb\n\n#Bridge\nc' });
    await showSong(app, 'Round Trip', 'Round Trip');
    await editLoadedSong(app);
    await app.script("document.querySelectorAll('.stanza-card').forEach((card, i) => { card.dataset.mark = String(i); })");
    await clickButton(app, 'Text', '.editor-tabs');
    await waitFor('the Text view', () => app.script("return !document.querySelector('.editor-text').hidden"));
    await app.script(`const box = document.getElementById('song-text');
      box.value = '#Bridge\\nc\\n\\n#Verse\\na, changed\\n\\n#Chorus\\nb\\n\\n#Ending\\nd';
      box.dispatchEvent(new Event('input', { bubbles: true }));`);
    await clickButton(app, 'Slides', '.editor-tabs');
    await waitFor('the Slides view', () => app.script("return !document.querySelector('.editor-slides').hidden"));
    const cards = await app.script(`return [...document.querySelectorAll('.stanza-card')].map((c) => [
      c.querySelector('.select-btn').textContent, c.querySelector('.card-lyrics').value, c.querySelector('.card-number').textContent,
      c.dataset.mark ?? null, c.querySelector('.card-head .btn').disabled])`);
    assert.deepEqual(cards, [
      ['Bridge', 'c', '', '2', true],
      ['Verse', 'a, changed', '1', null, false],
      ['Chorus', 'b', '', '1', false],
      ['Ending', 'd', '', null, false],
    ]);
    assert.equal(await app.script("return [...document.querySelectorAll('.stanza-card .btn')].filter((b) => b.textContent === 'Down').pop().disabled"), true);
    await clickButton(app, 'Save');
    await waitFor('the editor closed', async () => (await dialogCount(app)) === 0);
    assert.deepEqual((await app.api('getSong', id)).slides.map((s) => s.raw), ['c', 'a, changed', 'b', 'd']);
  } finally {
    await app.stop();
  }
});

// A song taller than the window: its cards come in more than one step.
test('a long song opens with every card in order; a change saved or a switch to Text at once keeps every stanza', async () => {
  const app = await launch();
  const stanzas = Array.from({ length: 30 }, (_, i) => `#${i % 5 === 1 ? 'Chorus' : 'Verse'}\nline ${i + 1}${i % 4 === 0 ? `\n~ spelt ${i + 1}` : ''}`);
  try {
    await openTab(app, 'songs');
    const id = await app.api('createSong', { title: 'Thirty Stanzas', lang: 'en', body: stanzas.join('\n\n') });
    // Opened, and before the page draws again, the Text view asked for or the first card changed and saved.
    const openAndThen = (then) => app.driver.executeAsyncScript(`const [id, then, done] = arguments;
      Promise.all([import('app://localhost/js/api.js'), import('app://localhost/js/song-editor.js')])
        .then(async ([api, editor]) => {
          await editor.openSongEditor({ song: await api.getSong(id) });
          if (then === 'text') {
            document.querySelector('.editor-tabs [data-tab="text"]').click();
          } else {
            const box = document.querySelector('.card-lyrics');
            box.value = 'line one';
            box.dispatchEvent(new Event('input', { bubbles: true }));
            box.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', ctrlKey: true, bubbles: true }));
          }
          done(null);
        }).catch((e) => done(String(e)));`, id, then);

    assert.equal(await openAndThen('text'), null);
    await waitFor('the Text view', () => app.script("return !document.querySelector('.editor-text').hidden"));
    const text = await app.script("return document.getElementById('song-text').value");
    assert.equal(text.split('\n\n').length, 30);
    assert.match(text, /line 30$/);
    await clickButton(app, 'Cancel');
    await waitFor('the editor closed', async () => (await dialogCount(app)) === 0);

    assert.equal(await openAndThen('save'), null);
    await waitFor('the editor closed', async () => (await dialogCount(app)) === 0);
    const saved = (await app.api('getSong', id)).slides;
    assert.deepEqual(saved.map((s) => s.raw), ['line one', ...stanzas.slice(1).map((_, i) => `line ${i + 2}`)]);
    assert.deepEqual(saved.map((s) => s.translit ?? ''), stanzas.map((_, i) => (i % 4 === 0 ? `spelt ${i + 1}` : '')));

    await showSong(app, 'Thirty', 'Thirty Stanzas');
    await editLoadedSong(app);
    await waitFor('every card', async () => (await cardCount(app)) === 30);
    const cards = await app.script(`return [...document.querySelectorAll('.stanza-card')].map((c) => [
      c.querySelector('.card-lyrics').value, c.querySelector('.card-number').textContent,
      c.querySelector('.card-own-translit').value, c.querySelector('.card-translit').hidden,
      [...c.querySelectorAll('.card-head .btn')].map((b) => b.disabled).join()])`);
    let verse = 0;
    assert.deepEqual(cards, stanzas.map((_, i) => [
      i === 0 ? 'line one' : `line ${i + 1}`, i % 5 === 1 ? '' : String(++verse),
      i % 4 === 0 ? `spelt ${i + 1}` : '', i % 4 !== 0,
      [i === 0, i === 29, false, false].join(),
    ]));
    assert.equal(await app.script('return document.activeElement.id'), 'song-title');
    await clickButton(app, 'Cancel');
    await waitFor('the editor closed', async () => (await dialogCount(app)) === 0);

    // Gone from the library while still shown: Edit says so and opens nothing.
    await app.api('deleteSong', id);
    await app.script("document.getElementById('btn-song-edit').click()");
    await waitFor('the refusal', () => app.script(
      "return [...document.querySelectorAll('.add-status')].some((n) => n.textContent.startsWith('Could not open the song: '))"));
    assert.equal(await dialogCount(app), 0);
  } finally {
    await app.stop();
  }
});

test('Save never makes two songs; a pasted song splits; the Text view warns before leaving lines out', async () => {
  const app = await launch();
  try {
    // A double click on Save.
    await newSongEditor(app);
    await keys(app, 'Twice Clicked');
    await clickIn(app, '.card-lyrics');
    await keys(app, 'one line');
    const save = await app.driver.findElement({ css: '.modal .btn.primary' });
    await app.driver.actions().doubleClick(save).perform();
    await waitFor('the editor closed', async () => (await dialogCount(app)) === 0);

    // Ctrl+Enter twice.
    await newSongEditor(app);
    await keys(app, 'Twice Pressed');
    await clickIn(app, '.card-lyrics');
    await keys(app, 'one line');
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys(Key.ENTER, Key.ENTER).keyUp(Key.CONTROL).perform();
    await waitFor('the editor closed', async () => (await dialogCount(app)) === 0);
    await waitFor('both shown', async () => (await slideTitle(app)) === 'Twice Pressed');
    assert.deepEqual((await hits(app, 'Twice')).map((h) => h.title).sort(), ['Twice Clicked', 'Twice Pressed']);

    // A whole song pasted into an empty Chorus card fills it and adds the rest after it.
    await newSongEditor(app);
    await keys(app, 'Pasted');
    await choose(app, 'Slide type', 'Chorus', '.modal');
    await app.script(`const box = document.querySelector('.card-lyrics');
      const data = new DataTransfer();
      data.setData('text/plain', 'A\\r\\n\\r\\n#Bridge\\r\\nB');
      box.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));`);
    await waitFor('two cards', async () => (await cardCount(app)) === 2);
    assert.deepEqual(await app.script(`return [...document.querySelectorAll('.stanza-card')].map((c) => [
      c.querySelector('.select-btn').textContent, c.querySelector('.card-lyrics').value])`), [['Chorus', 'A'], ['Bridge', 'B']]);
    assert.equal(await app.script("return document.querySelector('.form-note').textContent"),
      'Split into 2 slides. Check the types and move them around if needed.');

    // Text with a label that labels nothing: switching asks first.
    await clickButton(app, 'Text', '.editor-tabs');
    await waitFor('the Text view', () => app.script("return !document.querySelector('.editor-text').hidden"));
    await app.driver.findElement({ id: 'song-text' }).sendKeys(Key.ENTER, Key.ENTER, '#Ending');
    await clickButton(app, 'Slides', '.editor-tabs');
    await waitFor('the question', async () => (await dialogTitle(app)) === 'Switch to Slides');
    assert.match(await app.script("return [...document.querySelectorAll('.modal-body')].pop().textContent"),
      /^One line of the text would be left out of the slides/);
    await clickButton(app, 'Cancel');
    await waitFor('back in the editor', async () => (await dialogTitle(app)) === 'New song');
    assert.equal(await app.script("return document.querySelector('.editor-slides').hidden"), true);
    await clickButton(app, 'Slides', '.editor-tabs');
    await waitFor('the question', async () => (await dialogTitle(app)) === 'Switch to Slides');
    await clickButton(app, 'Switch anyway');
    await waitFor('the Slides view', () => app.script("return !document.querySelector('.editor-slides').hidden"));
    assert.equal(await cardCount(app), 2);

    // A language that is not offered, by its code; it is kept for later dialogs.
    await choose(app, 'Language', 'Other language', '.modal');
    await waitFor('the language picker', async () => (await dialogTitle(app)) === 'Other language');
    await keys(app, 'xyz');
    await waitFor('the code offered', () => app.script(
      "return [...document.querySelectorAll('.lang-list .row')].map((r) => r.textContent).join('|') === 'Use code \"xyz\"xyz'"));
    await keys(app, Key.ENTER);
    await waitFor('back in the editor', async () => (await dialogTitle(app)) === 'New song');
    assert.equal(await app.script("return document.querySelector('.song-meta .select-btn').textContent"), 'xyz');
    assert.equal(await app.script("return localStorage.getItem('customLangs')"), '["xyz"]');
    await clickButton(app, 'Save');
    await waitFor('the editor closed', async () => (await dialogCount(app)) === 0);
    const [pasted] = await hits(app, 'Pasted');
    assert.equal((await app.api('getSong', pasted.id)).lang, 'xyz');
  } finally {
    await app.stop();
  }
});

test('a # first line, a ~ line and a hotkey "@" are refused in their card; a name with "@" comes back whole', async () => {
  const app = await launch();
  try {
    await newSongEditor(app);
    typeText(app, 'Signs of grace');
    await choose(app, 'Language', 'English', '.modal');
    await choose(app, 'Slide type', 'No label', '.modal');
    await clickIn(app, '.card-lyrics');
    typeText(app, '#1 in my heart');
    pressKeys(app, 'Return');
    typeText(app, 'is your love');
    // A custom slide: its name with an "@", lyrics with a "~" line, and "@" as its hotkey.
    await choose(app, 'Add another kind of slide', 'Custom', '.modal');
    await waitFor('the name box', () => app.script("return document.activeElement.getAttribute('aria-label') === 'Slide name'"));
    typeText(app, 'Hymn @ 7pm');
    await clickIn(app, '.card-key', 1);
    typeText(app, '@');
    await clickIn(app, '.card-lyrics', 1);
    typeText(app, 'sing');
    pressKeys(app, 'Return');
    typeText(app, '~ softly');

    const problems = () => app.script("return [...document.querySelectorAll('.card-problem')].map((p) => p.hidden ? '' : p.textContent)");
    const focused = () => app.script("return [document.activeElement.className, [...document.querySelectorAll('.stanza-card')].indexOf(document.activeElement.closest('.stanza-card'))]");
    const saveAndExpect = async (what, wanted, field) => {
      pressKeys(app, 'ctrl+Return');
      await waitFor(what, async () => JSON.stringify(await problems()) === JSON.stringify(wanted));
      assert.deepEqual(await focused(), field, `${what}: the keyboard is on the field to mend`);
      assert.equal(await dialogTitle(app), 'New song');
      assert.deepEqual(await hits(app, 'grace'), [], `${what}: nothing stored`);
    };
    await saveAndExpect('the # line refused', ['A first line that starts with # would become the name of the slide. '
      + 'Choose a slide type, or start the line with another character.', ''], ['textarea card-lyrics', 0]);
    console.log('# screenshot of the refused card:', await settledScreenshot(app, 'song-editor-card-refused'));
    await choose(app, 'Slide type', 'Verse', '.stanza-card:first-child');
    assert.deepEqual(await problems(), ['', ''], 'the message goes with the change');
    await saveAndExpect('the ~ line refused', ['', 'A line that starts with ~ would become a transliteration. '
      + 'Put it in the transliteration box, or start the line with another character.'], ['textarea card-lyrics', 1]);
    pressKeys(app, 'ctrl+End', 'shift+Home');
    typeText(app, 'softly');
    await saveAndExpect('the hotkey refused', ['', 'The hotkey must be a letter or a digit.'], ['input card-key', 1]);
    pressKeys(app, 'ctrl+a', 'BackSpace');
    pressKeys(app, 'ctrl+Return');
    await waitFor('the editor closed', async () => (await dialogCount(app)) === 0);

    const [hit] = await hits(app, 'grace');
    const song = await app.api('getSong', hit.id);
    assert.equal(song.body, '#Verse 1\n#1 in my heart\nis your love\n\n#Hymn @ 7pm @\nsing\nsoftly');
    assert.deepEqual(song.slides.map((sl) => [sl.label, sl.text]),
      [['Verse 1', '#1 in my heart\nis your love'], ['Hymn @ 7pm', 'sing\nsoftly']]);
    await waitFor('the song shown', async () => (await slideTitle(app)) === 'Signs of grace');
    await editLoadedSong(app);
    assert.deepEqual(await app.script(`return [...document.querySelectorAll('.stanza-card')].map((c) => [
      c.querySelector('.select-btn').textContent, c.querySelector('.card-name').value, c.querySelector('.card-key').value])`),
    [['Verse', '', ''], ['Custom', 'Hymn @ 7pm', '']]);
  } finally {
    await app.stop();
  }
});

test('the editor still opens, with the common languages, when the library cannot list its own', async () => {
  const app = await launch();
  try {
    await openTab(app, 'songs');
    // The library changes behind the program's back, so reading its languages fails for real.
    execFileSync('python3', ['-c', `import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute('ALTER TABLE songs RENAME COLUMN lang TO language')
db.commit()`, path.join(app.appDir, 'songs.db')]);
    await newSongEditor(app);
    assert.match(await app.script("return document.querySelector('.song-editor .form-error:not(.card-problem)').textContent"), /lang/);
    await app.script("document.querySelector('.song-meta .select-btn').click()");
    const options = await waitFor('the language list', () => app.script(
      "const rows = [...document.querySelectorAll('.select-popup .row')]; return rows.length ? rows.map((r) => r.textContent) : null"));
    assert.deepEqual(options, ['Malayalam', 'Tamil', 'Telugu', 'Kannada', 'Hindi', 'Bangla', 'English', 'Other language']);
  } finally {
    await app.stop();
  }
});

test('a song too long to keep, pasted or switched between views, is refused in the dialog; a good preview clears it', async () => {
  const app = await launch();
  // Over 256 KB of text in stanzas, so a paste reads as a whole song.
  const huge = Array.from({ length: 4000 }, (_, i) => `Stanza ${i} sings a long line of words here\nand one more line of it`)
    .join('\n\n');
  assert.ok(huge.length > 256 * 1024);
  const TOO_LONG = 'The song is too long: a song holds at most 256 KB of text.';
  const dialogError = () => app.script(
    "return document.querySelector('.song-editor .form-error:not(.card-problem)').textContent");
  const expectError = async (what, expected) => {
    let seen = '';
    await waitFor(what, async () => (seen = await dialogError()) === expected, 20000)
      .catch(() => assert.fail(`${what}: the dialog's error line says "${seen}"`));
  };
  const setValue = (selector, value) => app.script(`const box = document.querySelector(arguments[0]);
    box.value = arguments[1]; box.dispatchEvent(new Event('input', { bubbles: true })); box.focus();`, selector, value);
  const shownView = () => app.script("return document.querySelector('.editor-text').hidden ? 'Slides' : 'Text'");
  const cardLyrics = () => app.script(
    "return [...document.querySelectorAll('.stanza-card .card-lyrics')].map((b) => b.value)");
  const clipboard = await holdClipboard(app.display, huge);
  try {
    await newSongEditor(app);
    await keys(app, 'Too Long');
    await clickIn(app, '.card-lyrics');
    await keys(app, 'Kept line');

    // A real Ctrl+V of the whole text into the card: refused, the card keeps what was typed.
    await pressInMain(app, 'ctrl+v');
    await expectError('the refusal of the paste', TOO_LONG);
    assert.deepEqual(await cardLyrics(), ['Kept line']);
    assert.equal(await app.script("return document.querySelector('.stanza-card .form-error.card-problem').textContent"), '',
      'the card has no problem of its own');
    console.log('# the refused paste:', await settledScreenshot(app, 'song-editor-too-long-paste'));

    // A song of two stanzas pasted after it splits, and the refusal is gone.
    await app.script(`const data = new DataTransfer();
      data.setData('text/plain', 'A\\r\\n\\r\\nB');
      document.querySelector('.card-lyrics').dispatchEvent(
        new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));`);
    await waitFor('the pasted cards', async () => (await cardLyrics()).length === 3);
    assert.deepEqual(await cardLyrics(), ['Kept line', 'A', 'B']);
    assert.equal(await dialogError(), '');

    // A card grown too long cannot become the text.
    await setValue('.stanza-card .card-lyrics', huge.replaceAll('\n\n', '\n'));
    await clickButton(app, 'Text', '.editor-tabs');
    await expectError('the refusal of the switch to Text', TOO_LONG);
    assert.equal(await shownView(), 'Slides');

    // The whole text in the Text view; the keys to the Slides tab are refused, and the text stays whole.
    await setValue('.stanza-card .card-lyrics', 'Kept line');
    await clickButton(app, 'Text', '.editor-tabs');
    await waitFor('the Text view', async () => (await shownView()) === 'Text');
    await expectError('the line cleared by the switch', '');
    await setValue('#song-text', huge);
    await pressInMain(app, 'shift+Tab', 'Left');
    await expectError('the refusal of the switch to Slides', TOO_LONG);
    assert.equal(await shownView(), 'Text');
    assert.equal(await app.script("return document.getElementById('song-text').value.length"), huge.length);

    // Cut down to one stanza, the preview succeeds: the slides show it and the refusal is gone.
    await setValue('#song-text', 'Kept line\nand its second line');
    await pressInMain(app, 'shift+Tab', 'Left');
    await waitFor('the Slides view', async () => (await shownView()) === 'Slides');
    assert.deepEqual(await cardLyrics(), ['Kept line\nand its second line']);
    assert.equal(await dialogError(), '');
  } finally {
    clipboard.stop();
    await app.stop();
  }
});
