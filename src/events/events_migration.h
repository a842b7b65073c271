// The events store (events.db): events and their run-sheet items, and in the
// same file the media and themes tables. migrate_events_db brings a freshly
// opened connection to the current schema before anything else uses it.
#pragma once
#include <string_view>

#include "core/result.h"
#include "core/sqlite.h"
#include "lib/file_system.h"

namespace vl::events {

inline constexpr int kEventsSchemaVersion = 11;

// "PRAGMA user_version=11", the last step of the migration. Errors unchanged.
Status set_events_schema_version(sqlite::Connection& db);

// Switches foreign keys on for the connection, then, in one transaction, runs
// every schema step from the stored user_version up, ensures the indexes of
// references to media, the media and themes tables (the built-in themes when
// empty) and writes version 11. An upgraded file keeps no item whose event is
// gone, and each event's items are at places 0..n-1 in their old order. A
// current file that has everything is only read. A failure at any point leaves
// the file as it was, so the next start migrates it cleanly. A file below
// version 11 that holds data is first copied, durably, to "events.db.bak-v{n}"
// beside it. A version above 11 (a newer release) is refused and left alone; a
// negative one is reported as a damaged store. Errors: SQLite's or the file
// system's text, marked for the log, or the program's own message about the
// version. The copy goes through fs.
Status migrate_events_db(sqlite::Connection& db, FileSystem& fs = real_file_system());

}  // namespace vl::events
