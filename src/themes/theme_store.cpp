/*
 * Keeps themes as JSON text in a table and turns them back into checked Theme values. Themes are
 * validated on the way in through insert_theme and again on loading, so a row that no longer
 * passes is replaced in the result only. Seeding first brings the table to its current form, then
 * fills it if it has no rows.
 */
#include "themes/theme_store.h"

#include <fmt/format.h>

#include "core/text.h"
#include "lib/log.h"
#include "themes/builtin_themes.h"
#include "themes/theme_json.h"
#include "themes/theme_validate.h"

namespace vl::themes {
namespace {

// The ids are copied explicitly so that references to them stay right. This also moves the
// AUTOINCREMENT counter to the highest one: after rows 1, 2 and 5 the next id is 6.
constexpr std::string_view kRebuildThemesTable =
    "CREATE TABLE themes_new (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, json TEXT NOT NULL);"
    "INSERT INTO themes_new (id, name, json) SELECT id, name, json FROM themes;"
    "DROP TABLE themes;"
    "ALTER TABLE themes_new RENAME TO themes;";

Result<Theme> stored_theme(const std::string& json) {
  auto theme = VL_TRY(deserialize_theme_text(json));
  return validate_theme(std::move(theme));
}

Status insert_row(sqlite::Statement& insert, std::string_view name, const std::string& json) {
  // One prepared statement serves many rows when seeding, and SQLite refuses new bindings on a
  // statement that has been stepped and not reset.
  insert.reset();
  insert.bind_all(name, json);
  return insert.run();
}

}  // namespace

Result<std::vector<ThemeRow>> load_themes(sqlite::Connection& db) {
  auto st = VL_TRY(db.prepare("SELECT id, name, json FROM themes ORDER BY id"));
  std::vector<ThemeRow> rows;
  while (VL_TRY(st.step())) {
    ThemeRow row;
    row.id = VL_TRY(st.read_int(0));
    row.name = VL_TRY(st.read_text(1));
    // VL_TRY covers only the column read, so a database error ends the load, while a theme that
    // fails stays in the variable for the branch below.
    auto theme = stored_theme(VL_TRY(st.read_text(2)));
    if (theme) {
      row.theme = std::move(*theme);
    } else {
      log_line("ERROR", fmt::format("Theme {} \"{}\" cannot be read and is shown as the default theme: {}", row.id,
                                    row.name, theme.error().message));
      row.theme = default_theme();
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

Result<std::string> check_theme_name(std::string_view name) {
  std::string clean = text::clean(name);
  if (clean.empty()) return fail("Give the theme a name.");
  return clean;
}

Result<std::int64_t> insert_theme(sqlite::Connection& db, std::string_view name, Theme theme) {
  auto clean_name = VL_TRY(check_theme_name(name));
  auto normalized = VL_TRY(validate_theme(std::move(theme)));
  auto insert = VL_TRY(db.prepare("INSERT INTO themes (name, json) VALUES (?1, ?2)"));
  VL_CHECK(insert_row(insert, clean_name, serialize_theme(normalized)));
  return db.last_insert_rowid();
}

Status ensure_themes_table(sqlite::Connection& db) {
  VL_CHECK(db.exec(kCreateThemesTable));
  // CREATE TABLE IF NOT EXISTS leaves an older table as it is, so the SQL stored in sqlite_master
  // shows whether a rebuild is due.
  auto current = VL_TRY(db.query_int("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='themes' "
                                      "AND instr(upper(sql), 'AUTOINCREMENT') > 0"));
  if (current) return {};
  auto sp = VL_TRY(sqlite::Savepoint::begin(db, "rebuild_themes"));
  VL_CHECK(db.exec(kRebuildThemesTable));
  return sp.release();
}

Status seed_default_themes(sqlite::Connection& db) {
  auto sp = VL_TRY(sqlite::Savepoint::begin(db, "seed_themes"));
  VL_CHECK(ensure_themes_table(db));
  // A table that has rows is left alone, so seeding again adds nothing.
  if (VL_TRY(db.query_int("SELECT count(*) FROM themes")) != 0) return sp.release();
  auto insert = VL_TRY(db.prepare("INSERT INTO themes (name, json) VALUES (?1, ?2)"));
  for (const auto& builtin : builtin_themes()) VL_CHECK(insert_row(insert, builtin.name, serialize_theme(builtin.theme)));
  return sp.release();
}

Status delete_all_themes(sqlite::Connection& db) {
  // SQLite creates sqlite_sequence with the first AUTOINCREMENT table, so the themes table must be
  // in its current form before this runs.
  return db.exec("DELETE FROM themes; DELETE FROM sqlite_sequence WHERE name='themes';");
}

}  // namespace vl::themes
