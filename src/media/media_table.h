// The media table of the events store: one row per library file. Ids are never
// reused (AUTOINCREMENT), so a run sheet or theme that still points at a deleted
// file shows it as missing rather than showing a newer file.
#pragma once
#include <string_view>

#include "core/result.h"
#include "core/sqlite.h"

namespace vl::media {

inline constexpr std::string_view kMediaColumnDefinitions =
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "kind TEXT NOT NULL CHECK (kind IN ('image', 'video', 'audio')), "
    "name TEXT NOT NULL, file TEXT, thumb TEXT, bytes INTEGER NOT NULL DEFAULT 0, last_used TEXT, "
    "created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP";

// Creates the table when missing. A table from an older release (a kind check
// without 'audio', or ids that could be reused) is rebuilt once with every row,
// id included; a failed rebuild leaves the old table as it was and returns
// SQLite's error. Runs inside a savepoint, so it nests in the caller's
// transaction.
Status ensure_media_table(sqlite::Connection& db);

}  // namespace vl::media
