// An events store left by an older release (version 10) with what such stores
// can hold: a run sheet with a gap in its places, and items of an event that
// was deleted. After the upgrade the run sheet moves item by item, and a new
// event that is given the deleted one's id starts empty. Odd rows such a store
// can hold (a size left as text, an item naming a version that is gone) hide
// nothing else.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { launch, stopAll } from './harness.js';
import { eventNames, openEventsTab, runSheet, runStatus, slidesTitle, waitRunSheet } from './events-support.js';
import { activateControlWindow, dialogTitle, openTab, pressKeys, typeText, waitFor } from './support.js';

after(stopAll);

// Version 10: no template column yet; the items as the version-8 rebuild and two later columns made them.
// `more` adds to what it holds.
function layVersion10Store(file, more = '') {
  execFileSync('python3', ['-c', `import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executescript("""
CREATE TABLE events (id INTEGER PRIMARY KEY, name TEXT NOT NULL, date TEXT,
  created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP, bg_mode TEXT NOT NULL DEFAULT 'inherit', bg_color TEXT,
  bg_media INTEGER, bg_dim INTEGER NOT NULL DEFAULT 0, bg_text TEXT, bg_fit TEXT, theme_id INTEGER);
CREATE TABLE event_items (id INTEGER PRIMARY KEY, event_id INTEGER NOT NULL REFERENCES events(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  kind TEXT NOT NULL CHECK (kind IN ('song', 'bible', 'slide', 'clock', 'timer', 'image', 'video', 'audio')),
  title TEXT, song_id INTEGER, lang TEXT, translations TEXT, book TEXT, chapter INTEGER, verse_start INTEGER,
  verse_end INTEGER, body TEXT, timer_mode TEXT, duration_secs INTEGER, target_time TEXT, clock_format TEXT,
  show_seconds INTEGER, bg_mode TEXT NOT NULL DEFAULT 'inherit', bg_color TEXT, bg_media INTEGER,
  bg_dim INTEGER NOT NULL DEFAULT 0, bg_text TEXT, bg_fit TEXT, transition TEXT, theme_id INTEGER,
  media_id INTEGER, autoplay INTEGER, repeat INTEGER);
CREATE INDEX event_items_event ON event_items(event_id, position);
INSERT INTO events (id, name, date) VALUES (1, 'Sunday', '2026-01-04');
INSERT INTO event_items (event_id, position, kind, title, lang, body) VALUES
  (1, 0, 'slide', 'One', 'en', 'one'), (1, 1, 'slide', 'Two', 'en', 'two'), (1, 2, 'slide', 'Three', 'en', 'three'),
  (1, 3, 'slide', 'Four', 'en', 'four'), (1, 5, 'slide', 'Five', 'en', 'five'),
  (2, 0, 'slide', 'Ghost', 'en', 'of a deleted service');
""" + sys.argv[2] + """
PRAGMA user_version = 10;
""")
db.close()`, file, more]);
}

// The media table as releases before audio kept it, one size left as text, and a
// run sheet whose first item names a Bible version that is not installed.
const ODD_ROWS = `
CREATE TABLE media (id INTEGER PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('image', 'video')),
  name TEXT NOT NULL, file TEXT, thumb TEXT, bytes INTEGER NOT NULL DEFAULT 0, last_used TEXT,
  created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP);
INSERT INTO media (id, kind, name, file, bytes) VALUES
  (1, 'image', 'Cross', '1.png', 70), (2, 'image', 'Hills', '2.png', '1.2 MB'), (3, 'image', 'Dawn', '3.png', 70);
INSERT INTO events (id, name, date) VALUES (3, 'Evening', '2026-01-05');
INSERT INTO event_items (event_id, position, kind, translations, book, chapter, verse_start) VALUES
  (3, 0, 'bible', 'kjv,gone', 'JHN', 3, 16);
INSERT INTO event_items (event_id, position, kind, title, lang, body) VALUES (3, 1, 'slide', 'Welcome', 'en', 'welcome');
`;

const titles = async (app) => (await runSheet(app)).map((r) => r.title);

// A real click on the event's row.
async function openEvent(app, name) {
  const row = await app.script(
    "return [...document.querySelectorAll('#events-list-body .row')].find((r) => r.querySelector('.event-name')?.textContent === arguments[0])",
    name);
  await row.click();
}

test('an upgraded run sheet with a gap moves with Alt+Up, and a new event gets no item of a deleted one', async () => {
  const app = await launch({ prepare: (appDir) => layVersion10Store(path.join(appDir, 'events.db')) });
  try {
    await openEventsTab(app);
    await waitFor('the event listed', async () => (await eventNames(app)).includes('Sunday'));
    await openEvent(app, 'Sunday');
    await waitRunSheet(app, ['One', 'Two', 'Three', 'Four', 'Five']);

    // The item that stood after the gap, moved up with the keyboard.
    await activateControlWindow(app);
    await app.driver.findElement({ css: '#runsheet-body .row[data-index="4"]' }).click();
    pressKeys(app, 'alt+Up');
    await waitRunSheet(app, ['One', 'Two', 'Three', 'Five', 'Four']);
    pressKeys(app, 'alt+Up');
    await waitRunSheet(app, ['One', 'Two', 'Five', 'Three', 'Four']);

    await app.script("document.getElementById('btn-event-new').click()");
    await waitFor('the dialog New event', async () => (await dialogTitle(app)) === 'New event');
    pressKeys(app, 'ctrl+a');
    typeText(app, 'Next week');
    pressKeys(app, 'Return');
    await waitFor('the new event listed', async () => (await eventNames(app)).includes('Next week'));
    await openEvent(app, 'Next week');
    await waitFor('the new run sheet shown', () => app.script(
      "return document.querySelector('#events-list-body .row[aria-selected=\"true\"]')?.textContent.includes('Next week')"));
    await waitFor('an empty run sheet', async () => (await titles(app)).length === 0);
    const [created] = (await app.api('listEvents')).filter((e) => e.name === 'Next week');
    assert.equal(created.id, 2, "the new event has the deleted one's id");
  } finally {
    await app.stop();
  }
});

test('an older store with odd rows: the Media tab lists every file, and an item that cannot be shown says so only while chosen', async () => {
  const app = await launch({
    prepare(appDir) {
      layVersion10Store(path.join(appDir, 'events.db'), ODD_ROWS);
      fs.mkdirSync(path.join(appDir, 'media'));
      for (const id of [1, 2, 3]) execFileSync('convert', ['-size', '16x9', 'xc:#335577', path.join(appDir, 'media', `${id}.png`)]);
    },
  });
  try {
    await openTab(app, 'media');
    await waitFor('the whole library listed', () => app.script(
      "return [...document.querySelectorAll('#media-list-body .listbox .row .grow')].map((r) => r.textContent).sort().join()"
    ).then((names) => names === 'Cross,Dawn,Hills'));
    assert.equal(await app.script("return document.getElementById('media-empty').hidden"), true);

    await openEventsTab(app);
    await waitFor('the event listed', async () => (await eventNames(app)).includes('Evening'));
    await openEvent(app, 'Evening');
    await waitRunSheet(app, ['John 3:16', 'Welcome']);
    const pick = (index) => app.driver.findElement({ css: `#runsheet-body .row[data-index="${index}"]` }).click();
    await pick(0);
    await waitFor('the failure named', async () => (await runStatus(app)).includes('unknown translation: gone'));
    await pick(1);
    await waitFor('the text slide shown', async () => (await slidesTitle(app)) === 'Welcome');
    await waitFor('no failure beside it', async () => (await runStatus(app)) === '');
    await pick(0);
    await waitFor('the failure named again', async () => (await runStatus(app)).includes('unknown translation: gone'));
  } finally {
    await app.stop();
  }
});
