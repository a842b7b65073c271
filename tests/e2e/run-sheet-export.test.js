// The run sheet's Print dialog in the real program: saved as text through the
// native save dialog (".txt" added, an existing file asked about first), and
// printed to a PDF file that is turned into a picture to look at.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launch, stopAll } from './harness.js';
import { choose, clickButton, dialogTitle, waitFor } from './support.js';

after(stopAll);

const BODY = '#Verse 1\n[G]Amazing [D]grace, how [G]sweet\nthe sound\n\n#Chorus\n[Em]\n[C]I once was lost';

// A service of a song, a passage, a text slide, a countdown and a clock.
async function planService(app) {
  const bible = (await app.api('bibleVersions'))[0].id;
  const songId = await app.api('createSong', { title: 'Amazing Grace', lang: 'en', body: BODY, author: 'J. Zizadu', key: 'G' });
  const event = await app.api('createEvent', { name: 'Sunday: 10:30' });
  const eventId = event.id ?? event;
  for (const item of [
    { kind: 'song', song_id: songId },
    { kind: 'bible', translations: [bible], book: 'JHN', chapter: 3, verse_start: 16, verse_end: 17 },
    { kind: 'slide', title: 'Welcome', body: 'Good morning\n\nPlease stand', lang: 'en' },
    { kind: 'timer', timer_mode: 'down', duration_secs: 300 },
    { kind: 'clock', clock_format: '12h' },
  ]) await app.api('addEventItem', eventId, item);
  // Song 2 semitones up, as chosen in the song list.
  await app.script(`localStorage.setItem('transpose', JSON.stringify({ [arguments[0]]: 2 }))`, songId);
  return { eventId, songId };
}

function openDialog(app, eventId) {
  return app.driver.executeAsyncScript(`
    const [eventId, done] = arguments;
    Promise.all([import('app://localhost/js/run-sheet-export.js'), import('app://localhost/js/api.js')])
      .then(async ([{ openRunSheetExport }, api]) => {
        const event = (await api.listEvents()).find((e) => e.id === eventId);
        openRunSheetExport({ event, items: await api.listEventItems(eventId) });
        done(null);
      }, (e) => done(String(e)));`, eventId);
}

const dialogLines = (app) => app.script(`const box = [...document.querySelectorAll('.modal')].pop();
  return box ? { status: box.querySelector('.export-status').textContent, error: box.querySelector('.form-error').textContent } : null;`);

function windowNamed(app, title) {
  try {
    return app.x11('xdotool', ['search', '--name', `^${title}$`]).trim().split('\n')[0] || null;
  } catch {
    return null;
  }
}

async function activate(app, title) {
  const id = await waitFor(`the window "${title}"`, () => windowNamed(app, title), 15000);
  await waitFor(`"${title}" to have the keyboard`, () => {
    app.x11('xdotool', ['windowactivate', id]);
    return app.x11('xdotool', ['getactivewindow']).trim() === id;
  });
  return id;
}

// Types a path into the save dialog's name field and saves.
async function answerSave(app, file) {
  await activate(app, 'Save');
  app.x11('xdotool', ['key', 'ctrl+a']);
  app.x11('xdotool', ['type', '--delay', '30', file]);
  app.x11('xdotool', ['key', 'Return']);
  await waitFor('the save dialog to close', () => !windowNamed(app, 'Save'), 10000);
}

async function answerReplace(app, key) {
  await activate(app, 'Replace file');
  app.x11('xdotool', ['key', key]);
  await waitFor('the question to close', () => !windowNamed(app, 'Replace file'), 10000);
}

test('a run sheet saved as text: the name gets ".txt", an existing file is asked about first', async () => {
  const app = await launch();
  const dir = fs.mkdtempSync(path.join(app.dataHome, 'export-'));
  try {
    const { eventId, songId } = await planService(app);
    await openDialog(app, eventId);
    assert.equal(await dialogTitle(app), 'Print or save "Sunday: 10:30"');
    const expected = await app.api('exportRunSheetText', eventId, true, false, { [songId]: 2 });

    await clickButton(app, 'Save as text file');
    await answerSave(app, path.join(dir, 'Sunday'));
    await waitFor('"Saved."', async () => (await dialogLines(app))?.status === 'Saved.', 15000);
    const file = path.join(dir, 'Sunday.txt');
    assert.equal(fs.readFileSync(file, 'utf8'), expected);
    assert.match(expected, /^1\. Song: Amazing Grace \(key A, J\. Zizadu\)$/m, 'the key chosen in the song list');
    assert.match(expected, /^ {4}Amazing grace, how sweet$/m, 'lyrics without chords');

    // The same name again: the save dialog never saw "Sunday.txt", so the program asks.
    fs.writeFileSync(file, 'keep me');
    await clickButton(app, 'Save as text file');
    await answerSave(app, path.join(dir, 'Sunday'));
    await answerReplace(app, 'Escape');
    await waitFor('the dialog idle again', async () => {
      await clickButton(app, 'Close').catch(() => {});
      return (await dialogTitle(app)) === null;
    });
    assert.equal(fs.readFileSync(file, 'utf8'), 'keep me', 'cancelled: nothing written');

    await openDialog(app, eventId);
    await choose(app, 'What to include', 'With lyrics, chords and slide text', '.modal');
    await clickButton(app, 'Save as text file');
    await answerSave(app, path.join(dir, 'Sunday'));
    await answerReplace(app, 'alt+r');
    await waitFor('"Saved." after replacing', async () => (await dialogLines(app))?.status === 'Saved.', 15000);
    const withChords = fs.readFileSync(file, 'utf8');
    assert.equal(withChords, await app.api('exportRunSheetText', eventId, true, true, { [songId]: 2 }));
    assert.match(withChords, /^ {4}A {7}E {10}A$/m, 'chords over the words, two semitones up');

    // A path the save dialog never answered is refused by the host.
    const refused = await app.api('savePathWithExtension', path.join(dir, 'Other'), 'txt').catch((e) => String(e));
    assert.match(refused, /save dialog/);
    assert.equal(fs.existsSync(path.join(dir, 'Other.txt')), false);
  } finally {
    await app.stop();
  }
});

test('a run sheet printed to PDF shows only the sheet, with chords over the words', async () => {
  const pdfDir = fs.mkdtempSync(path.join(os.tmpdir(), 'vl-print-'));
  const pdf = path.join(pdfDir, 'run-sheet.pdf');
  const app = await launch({ printPdf: pdf });
  try {
    const { eventId, songId } = await planService(app);
    // A seed song whose intro is chords over no words.
    const lanterns = (await app.api('searchSongs', 'Lanterns on the Water', null))[0];
    await app.api('addEventItem', eventId, { kind: 'song', song_id: lanterns.id });
    await openDialog(app, eventId);
    await choose(app, 'What to include', 'With lyrics, chords and slide text', '.modal');
    await clickButton(app, 'Print or save as PDF');
    await waitFor('the dialog to close', async () => (await dialogTitle(app)) === null);
    await waitFor('the PDF', () => fs.existsSync(pdf) && fs.readFileSync(pdf).subarray(-1024).includes('%%EOF'), 30000);
    await waitFor('the sheet emptied after printing', () => app.script(
      "return document.getElementById('print-sheet').childElementCount === 0"));

    // The font's own forms of ":" and "-" between digits come out of the PDF as spaces.
    const plain = (t) => t.replace(/[:\-\u2013]/g, ' ').replace(/ +/g, ' ');
    const text = execFileSync('pdftotext', ['-layout', pdf, '-']).toString();
    const { date } = (await app.api('listEvents')).find((e) => e.id === eventId);
    const passage = (await app.api('listEventItems', eventId)).find((i) => i.kind === 'bible').title;
    for (const part of ['Sunday: 10:30', date, 'SONG', 'Amazing Grace', 'key A, J. Zizadu', 'Verse 1', 'Amazing', 'grace, how',
      'BIBLE', passage, '3:16\u201317', 'Good morning', 'Please stand', 'TIMER', 'Countdown 5:00', 'CLOCK', '12h']) {
      assert.ok(plain(text).includes(plain(part)), `${part} in:\n${text}`);
    }
    assert.ok(!text.includes('Print or save'), 'the dialog is not on paper');
    assert.ok(!text.includes('Run sheet') && !text.includes('Auto-live'), 'nor the window behind it');
    // The chord line sits above its words: "A" then "E" on the line before "Amazing grace".
    const lines = text.split('\n');
    const words = lines.findIndex((line) => line.includes('Amazing') && line.includes('grace, how'));
    assert.match(lines[words - 1] ?? '', /A\s+E\s+A/, text);
    // The intro's four chords over no words all sit on one chord row.
    assert.match(lines.find((line) => line.includes('A/C#')) ?? '', /D\s+A\/C#\s+Bm\s+G\s*$/, text);
    const shots = path.join(os.tmpdir(), 'vl-e2e-shots');
    fs.mkdirSync(shots, { recursive: true });
    execFileSync('pdftoppm', ['-png', '-r', '60', '-singlefile', pdf, path.join(shots, 'printed-run-sheet')]);
    console.log('# printed page:', path.join(shots, 'printed-run-sheet.png'));

    // A song that cannot be loaded any more stops the printing in the dialog, which stays.
    fs.rmSync(pdf);
    await app.driver.executeAsyncScript(`
      const [eventId, songId, done] = arguments;
      Promise.all([import('app://localhost/js/run-sheet-export.js'), import('app://localhost/js/api.js')])
        .then(async ([{ openRunSheetExport }, api]) => {
          const event = (await api.listEvents()).find((e) => e.id === eventId);
          const items = await api.listEventItems(eventId);
          await api.deleteSong(songId); // gone after the run sheet was read
          openRunSheetExport({ event, items });
          done(null);
        }, (e) => done(String(e)));`, eventId, songId);
    await clickButton(app, 'Print or save as PDF');
    const shown = await waitFor('the error in the dialog', async () => (await dialogLines(app))?.error || null);
    assert.ok(shown.length > 0);
    assert.equal(await dialogTitle(app), 'Print or save "Sunday: 10:30"');
    assert.equal(fs.existsSync(pdf), false, 'nothing printed');
    assert.equal(await app.script("return document.getElementById('print-sheet').childElementCount"), 0);
  } finally {
    await app.stop();
    fs.rmSync(pdfDir, { recursive: true, force: true });
  }
});

test('printing that fails after the dialog closed opens it again with the error', async () => {
  const app = await launch({ printPdf: path.join(os.tmpdir(), 'vl-no-such-folder', 'x', 'run-sheet.pdf') });
  try {
    const { eventId } = await planService(app);
    await openDialog(app, eventId);
    await choose(app, 'What to include', 'The run sheet only', '.modal');
    await clickButton(app, 'Print or save as PDF');
    const shown = await waitFor('the dialog back with the error', async () => (await dialogLines(app))?.error || null, 30000);
    console.log('# print failure shown:', shown);
    assert.equal(await dialogTitle(app), 'Print or save "Sunday: 10:30"');
    assert.equal(await app.script("return [...document.querySelectorAll('.modal .select-btn')].pop().textContent"),
      'The run sheet only', 'the chosen content is kept');
    assert.equal(await app.script("return document.getElementById('print-sheet').childElementCount"), 0);
  } finally {
    await app.stop();
  }
});

test('the program itself shows the system print dialog; cancelling it prints nothing and empties the sheet', async () => {
  const app = await launch();
  try {
    const { eventId } = await planService(app);
    await openDialog(app, eventId);
    await clickButton(app, 'Print or save as PDF');
    await activate(app, 'Print');
    assert.ok(await app.script("return document.getElementById('print-sheet').childElementCount > 0"), 'the sheet is there while the dialog is');
    console.log('# the system print dialog:', await app.screenshot('print-dialog'));
    app.x11('xdotool', ['key', 'Escape']);
    await waitFor('the print dialog to close', () => !windowNamed(app, 'Print'));
    await waitFor('the sheet emptied', () => app.script("return document.getElementById('print-sheet').childElementCount === 0"));
    assert.equal(await dialogTitle(app), null, 'a cancelled print is no failure');
  } finally {
    await app.stop();
  }
});
