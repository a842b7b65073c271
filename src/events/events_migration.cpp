#include "events/events_migration.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "core/schema_pragmas.h"
#include "events/store_backup.h"
#include "media/media_table.h"
#include "themes/theme_store.h"

namespace vl::events {
namespace {

constexpr std::string_view kItemHead =
    "id INTEGER PRIMARY KEY, event_id INTEGER NOT NULL REFERENCES events(id) ON DELETE CASCADE, "
    "position INTEGER NOT NULL, ";
constexpr std::string_view kFiveKinds = "kind TEXT NOT NULL CHECK (kind IN ('song', 'bible', 'slide', 'clock', 'timer'))";
constexpr std::string_view kEightKinds =
    "kind TEXT NOT NULL CHECK (kind IN ('song', 'bible', 'slide', 'clock', 'timer', 'image', 'video', 'audio'))";
constexpr std::string_view kItemBaseTail =
    ", title TEXT, song_id INTEGER, lang TEXT, translations TEXT, book TEXT, chapter INTEGER, "
    "verse_start INTEGER, verse_end INTEGER, body TEXT, timer_mode TEXT, duration_secs INTEGER, "
    "target_time TEXT, clock_format TEXT, show_seconds INTEGER";
constexpr std::string_view kItemMediaTail =
    ", bg_mode TEXT NOT NULL DEFAULT 'inherit', bg_color TEXT, bg_media INTEGER, "
    "bg_dim INTEGER NOT NULL DEFAULT 0, bg_text TEXT, bg_fit TEXT, transition TEXT, theme_id INTEGER, "
    "media_id INTEGER";

constexpr std::string_view kVersion1Copied =
    "id, event_id, position, kind, title, song_id, lang, translations, book, chapter, verse_start, verse_end, body";
constexpr std::string_view kVersion7Copied =
    "id, event_id, position, kind, title, song_id, lang, translations, book, chapter, verse_start, verse_end, "
    "body, timer_mode, duration_secs, target_time, clock_format, show_seconds, bg_mode, bg_color, bg_media, "
    "bg_dim, bg_text, bg_fit, transition, theme_id";

constexpr std::string_view kCreateItemIndex = "CREATE INDEX event_items_event ON event_items(event_id, position);";
// A library file's uses are counted before it is deleted and cleared when it
// is: both look rows up by media id.
constexpr std::string_view kMediaReferenceIndexes =
    "CREATE INDEX IF NOT EXISTS events_bg_media ON events(bg_media);"
    "CREATE INDEX IF NOT EXISTS event_items_bg_media ON event_items(bg_media);"
    "CREATE INDEX IF NOT EXISTS event_items_media ON event_items(media_id);";

std::string base_items_table(std::string_view name) {
  return fmt::format("CREATE TABLE {} ({}{}{});", name, kItemHead, kFiveKinds, kItemBaseTail);
}

std::string create_store() {
  return "CREATE TABLE events (id INTEGER PRIMARY KEY, name TEXT NOT NULL, date TEXT, "
         "created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP);" +
         base_items_table("event_items") + std::string(kCreateItemIndex);
}

std::string rebuild_items(const std::string& create_new, std::string_view copied) {
  return create_new +
         fmt::format("INSERT INTO event_items_new ({0}) SELECT {0} FROM event_items;", copied) +
         "DROP TABLE event_items;"
         "ALTER TABLE event_items_new RENAME TO event_items;" +
         std::string(kCreateItemIndex);
}

std::string add_to_both(std::initializer_list<std::string_view> columns) {
  std::string sql;
  for (std::string_view table : {"events", "event_items"}) {
    for (std::string_view column : columns) sql += fmt::format("ALTER TABLE {} ADD COLUMN {};", table, column);
  }
  return sql;
}

struct Step {
  int version;  // run for a stored version at or below this one
  std::string sql;
};

const std::vector<Step>& steps_from_version_2() {
  static const std::vector<Step> steps = {
      {2, add_to_both({"bg_mode TEXT NOT NULL DEFAULT 'inherit'", "bg_color TEXT", "bg_media INTEGER",
                       "bg_dim INTEGER NOT NULL DEFAULT 0"})},
      {3, add_to_both({"bg_text TEXT"})},
      {4, "ALTER TABLE event_items ADD COLUMN transition TEXT;"},
      {5, add_to_both({"bg_fit TEXT"})},
      {6, add_to_both({"theme_id INTEGER"})},
      {7, rebuild_items(fmt::format("CREATE TABLE event_items_new ({}{}{}{});", kItemHead, kEightKinds,
                                    kItemBaseTail, kItemMediaTail),
                        kVersion7Copied)},
      {8, "ALTER TABLE event_items ADD COLUMN autoplay INTEGER;"},
      {9, "ALTER TABLE event_items ADD COLUMN repeat INTEGER;"},
      {10, "ALTER TABLE events ADD COLUMN template INTEGER NOT NULL DEFAULT 0;"},
  };
  return steps;
}

// Older releases could leave items whose event is gone: nothing shows them,
// a table rebuild cannot copy them past the reference, and a new event given
// the freed id would take them over. They go before any step runs.
constexpr std::string_view kDropItemsWithoutEvent =
    "DELETE FROM event_items WHERE event_id NOT IN (SELECT id FROM events);";

// Older releases could also leave gaps or twice the same place in a run sheet,
// where moving an item silently does nothing. Each event's items are numbered
// 0..n-1 again in the order they showed (same place: older item first).
constexpr std::string_view kRenumberPositions =
    "UPDATE event_items SET position = ranked.place FROM "
    "(SELECT id, row_number() OVER (PARTITION BY event_id ORDER BY position, id) - 1 AS place FROM event_items) "
    "AS ranked WHERE event_items.id = ranked.id AND event_items.position IS NOT ranked.place;";

// Only for a file below the current version.
Status run_schema_steps(sqlite::Connection& db, int from) {
  // A new file gets the tables in the shape the version-1 step makes.
  if (from == 0) VL_CHECK(db.exec(create_store()));
  if (from > 0) VL_CHECK(db.exec(kDropItemsWithoutEvent));
  if (from == 1) VL_CHECK(db.exec(rebuild_items(base_items_table("event_items_new"), kVersion1Copied)));
  for (const Step& step : steps_from_version_2()) {
    if (step.version >= std::max(from, 2)) VL_CHECK(db.exec(step.sql));
  }
  return db.exec(kRenumberPositions);
}

Status check_version(int version) {
  if (version > kEventsSchemaVersion) {
    return fail(fmt::format(
        "The events store comes from a newer version of VesperLumen (schema version {}; this version knows up to "
        "{}). It was left unchanged: use the newer version with it.",
        version, kEventsSchemaVersion));
  }
  if (version < 0) return fail(fmt::format("The events store is damaged: its schema version is {}.", version));
  return {};
}

// Every step, the media and themes tables and the version: all or nothing.
// A current store that has all of them is only read, so that it opens on a
// full disk too.
Status upgrade(sqlite::Connection& db, int version) {
  const bool older = version < kEventsSchemaVersion;
  auto tx = VL_TRY(sqlite::Transaction::begin(db));
  if (older) VL_CHECK(run_schema_steps(db, version));
  VL_CHECK(db.exec(kMediaReferenceIndexes));
  VL_CHECK(media::ensure_media_table(db));
  VL_CHECK(themes::seed_default_themes(db));
  if (older) VL_CHECK(set_events_schema_version(db));
  return tx.commit();
}

}  // namespace

Status set_events_schema_version(sqlite::Connection& db) { return db.set_user_version(kEventsSchemaVersion); }

Status migrate_events_db(sqlite::Connection& db, FileSystem& fs) {
  // Outside any transaction: SQLite ignores this pragma inside one.
  VL_CHECK(logged(set_foreign_keys(db, true)));
  const int version = VL_TRY(logged(db.user_version()));
  VL_CHECK(check_version(version));
  // Version 0 is a new file: there is nothing to keep.
  if (version > 0 && version < kEventsSchemaVersion) VL_CHECK(back_up_store(db, version, fs));
  return logged(upgrade(db, version));
}

}  // namespace vl::events
