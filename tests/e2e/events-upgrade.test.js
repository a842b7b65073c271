// An events store left by an older release (version 10) with what such stores
// can hold: a run sheet with a gap in its places, and items of an event that
// was deleted. After the upgrade the run sheet moves item by item, and a new
// event that is given the deleted one's id starts empty.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { launch, stopAll } from './harness.js';
import { eventNames, openEventsTab, runSheet, waitRunSheet } from './events-support.js';
import { activateControlWindow, dialogTitle, pressKeys, typeText, waitFor } from './support.js';

after(stopAll);

// Version 10: no template column yet; the items as the version-8 rebuild and two later columns made them.
function layVersion10Store(file) {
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
PRAGMA user_version = 10;
""")
db.close()`, file]);
}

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
