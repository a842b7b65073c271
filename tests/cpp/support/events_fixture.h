// Events stores as earlier releases left them, built column by column from
// the shape each schema version had, and filled with values that show whether
// a migration kept them.
#pragma once
#include <fmt/format.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/sqlite.h"

namespace vl::testing {

struct StoreColumn {
  std::string name;
  std::string declaration;  // without the name
  bool is_text() const { return declaration.starts_with("TEXT"); }
};

// The events table of a store at that version, in its column order.
inline std::vector<StoreColumn> events_columns_at(int version) {
  std::vector<StoreColumn> c = {{"id", "INTEGER PRIMARY KEY"},
                                {"name", "TEXT NOT NULL"},
                                {"date", "TEXT"},
                                {"created_at", "TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP"}};
  if (version >= 3) {
    c.insert(c.end(), {{"bg_mode", "TEXT NOT NULL DEFAULT 'inherit'"},
                       {"bg_color", "TEXT"},
                       {"bg_media", "INTEGER"},
                       {"bg_dim", "INTEGER NOT NULL DEFAULT 0"}});
  }
  if (version >= 4) c.push_back({"bg_text", "TEXT"});
  if (version >= 6) c.push_back({"bg_fit", "TEXT"});
  if (version >= 7) c.push_back({"theme_id", "INTEGER"});
  if (version >= 11) c.push_back({"template", "INTEGER NOT NULL DEFAULT 0"});
  return c;
}

// The run-sheet item table of a store at that version, in its column order:
// added columns went to the end until version 8 rebuilt the table.
inline std::vector<StoreColumn> item_columns_at(int version) {
  const char* kinds = version >= 8   ? "('song', 'bible', 'slide', 'clock', 'timer', 'image', 'video', 'audio')"
                      : version >= 2 ? "('song', 'bible', 'slide', 'clock', 'timer')"
                                     : "('song', 'bible', 'slide')";
  std::vector<StoreColumn> c = {{"id", "INTEGER PRIMARY KEY"},
                                {"event_id", "INTEGER NOT NULL REFERENCES events(id) ON DELETE CASCADE"},
                                {"position", "INTEGER NOT NULL"},
                                {"kind", fmt::format("TEXT NOT NULL CHECK (kind IN {})", kinds)},
                                {"title", "TEXT"},
                                {"song_id", "INTEGER"},
                                {"lang", "TEXT"},
                                {"translations", "TEXT"},
                                {"book", "TEXT"},
                                {"chapter", "INTEGER"},
                                {"verse_start", "INTEGER"},
                                {"verse_end", "INTEGER"},
                                {"body", "TEXT"}};
  if (version >= 2) {
    c.insert(c.end(), {{"timer_mode", "TEXT"},
                       {"duration_secs", "INTEGER"},
                       {"target_time", "TEXT"},
                       {"clock_format", "TEXT"},
                       {"show_seconds", "INTEGER"}});
  }
  if (version >= 3) {
    c.insert(c.end(), {{"bg_mode", "TEXT NOT NULL DEFAULT 'inherit'"},
                       {"bg_color", "TEXT"},
                       {"bg_media", "INTEGER"},
                       {"bg_dim", "INTEGER NOT NULL DEFAULT 0"}});
  }
  if (version >= 4) c.push_back({"bg_text", "TEXT"});
  if (version >= 8) {
    c.insert(c.end(), {{"bg_fit", "TEXT"}, {"transition", "TEXT"}, {"theme_id", "INTEGER"}, {"media_id", "INTEGER"}});
  } else {
    if (version >= 5) c.push_back({"transition", "TEXT"});
    if (version >= 6) c.push_back({"bg_fit", "TEXT"});
    if (version >= 7) c.push_back({"theme_id", "INTEGER"});
  }
  if (version >= 9) c.push_back({"autoplay", "INTEGER"});
  if (version >= 10) c.push_back({"repeat", "INTEGER"});
  return c;
}

// What a fixture stores in a column of row n: an id, its place in the run
// sheet, a kind the table accepts, or a value made from the column's name and
// the row.
inline std::string fixture_value(const StoreColumn& c, std::int64_t row, std::int64_t event_id,
                                 std::int64_t position) {
  if (c.name == "id") return std::to_string(row);
  if (c.name == "event_id") return std::to_string(event_id);
  if (c.name == "position") return std::to_string(position);
  if (c.name == "kind") return row % 2 ? "'bible'" : "'song'";
  if (c.is_text()) return fmt::format("'{}-{}'", c.name, row);
  return std::to_string(row * 100 + static_cast<std::int64_t>(c.name.size()));
}

inline std::string create_table_sql(const std::string& table, const std::vector<StoreColumn>& columns) {
  std::string sql = "CREATE TABLE " + table + " (";
  for (std::size_t i = 0; i < columns.size(); ++i) sql += (i ? ", " : "") + columns[i].name + " " + columns[i].declaration;
  return sql + ");";
}

inline std::string insert_sql(const std::string& table, const std::vector<StoreColumn>& columns, std::int64_t row,
                              std::int64_t event_id, std::int64_t position = 0) {
  std::string names, values;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    names += (i ? ", " : "") + columns[i].name;
    values += (i ? ", " : "") + fixture_value(columns[i], row, event_id, position);
  }
  return fmt::format("INSERT INTO {} ({}) VALUES ({});", table, names, values);
}

struct StoreSize {
  int events = 3;
  int items_per_event = 4;
  int orphans = 0;  // items whose event was deleted by hand
};

// An events store at `version` (1 to 11) with events 1..n and their items
// numbered 1000 + ... at places 0, 1, 2, ..., written in one transaction.
inline void build_events_store(const std::filesystem::path& file, int version, StoreSize size = {}) {
  auto db = sqlite::Connection::open(file).value();
  std::string sql = "BEGIN;" + create_table_sql("events", events_columns_at(version)) +
                    create_table_sql("event_items", item_columns_at(version)) +
                    "CREATE INDEX event_items_event ON event_items(event_id, position);";
  auto events = events_columns_at(version);
  auto items = item_columns_at(version);
  std::int64_t item = 1000;
  for (int e = 1; e <= size.events; ++e) {
    sql += insert_sql("events", events, e, 0);
    for (int i = 0; i < size.items_per_event; ++i) sql += insert_sql("event_items", items, item++, e, i);
  }
  for (int o = 0; o < size.orphans; ++o) sql += insert_sql("event_items", items, item++, 9000 + o, o);
  sql += fmt::format("PRAGMA user_version={}; COMMIT;", version);
  if (auto r = db.exec(sql); !r) throw std::runtime_error(r.error().message);
}

}  // namespace vl::testing
