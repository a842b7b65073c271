// Pragmas shared by the song library and the events store. The caller holds the
// connection; errors come back unchanged and unlogged.
#pragma once
#include "core/result.h"
#include "core/sqlite.h"

namespace vl {

inline constexpr int kEventsSchemaVersion = 11;

// "PRAGMA foreign_keys=1" or "PRAGMA foreign_keys=0".
Status set_foreign_keys(sqlite::Connection& db, bool on);
// "PRAGMA user_version=11", the last step of the events-store migration.
Status set_events_schema_version(sqlite::Connection& db);

}  // namespace vl
