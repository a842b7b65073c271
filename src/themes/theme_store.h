// The themes table of the events store. Every function takes a connection that
// the caller has to itself (the events_db lock held, or the set-up step before
// the store is shared) and locks nothing.
//
// Ids are never reused (AUTOINCREMENT), so an event or item that still names a
// deleted theme never shows a newer one in its place.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "core/sqlite.h"
#include "themes/theme.h"

namespace vl::themes {

inline constexpr std::string_view kCreateThemesTable =
    "CREATE TABLE IF NOT EXISTS themes (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
    "json TEXT NOT NULL);";

// Every row in id order. A row whose text cannot be read as a theme, or whose
// theme fails validation, is listed with default_theme() under its own id and
// name, its stored text left alone, and one ERROR line is logged for it. A
// database error (also a column of the wrong type) is returned, unlogged.
Result<std::vector<ThemeRow>> load_themes(sqlite::Connection& db);

// The name trimmed and in NFC, or "Give the theme a name.".
Result<std::string> check_theme_name(std::string_view name);

// Checks the name, then the theme, and stores the normalised theme; answers the
// new id. Messages: the name's, validation's, or the database's own text
// (unlogged). Nothing is stored on failure.
Result<std::int64_t> insert_theme(sqlite::Connection& db, std::string_view name, Theme theme);

// Creates the table; a table from before ids were kept unique is rebuilt once,
// keeping every row and id.
Status ensure_themes_table(sqlite::Connection& db);

// Ensures the table and, when it is empty, stores the built-in themes. All of
// it, or none of it: it runs inside a savepoint of its own.
Status seed_default_themes(sqlite::Connection& db);

// Empties the table and forgets its used ids, so that seeding afterwards gives
// the built-in themes ids 1 to 8 again. For the themes reset, which clears the
// references to themes first and runs all of it in one transaction.
Status delete_all_themes(sqlite::Connection& db);

}  // namespace vl::themes
