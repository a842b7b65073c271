// The theme references of events and run-sheet items (their theme_id columns).
// The table is a fixed choice of the program, never a name from outside.
#pragma once
#include <cstdint>
#include <optional>

#include "core/result.h"
#include "core/sqlite.h"

namespace vl::themes {

enum class ThemeRefTable { Events, EventItems };

// Points one event or item at a theme, or clears its choice (no theme id).
// A theme id that names no theme: "That theme no longer exists."; the check
// itself failing: SQLite's text, marked for the log. The update's SQLite
// error is returned unmarked; no row with that id: "Not found".
Status set_theme_ref(sqlite::Connection& db, ThemeRefTable table, std::optional<std::int64_t> theme_id,
                     std::int64_t row_id);

// Every event and item that names the theme uses no theme of its own any more;
// with no theme id, every event and item. SQLite's errors, unmarked.
Status clear_theme_refs(sqlite::Connection& db, std::optional<std::int64_t> theme_id);

}  // namespace vl::themes
