/*
 * Finds a result column by comparing names and reads it by the index found, so a name the query
 * lacks is an error and cannot be mistaken for a NULL value.
 */
#include "events/row_columns.h"

namespace vl::events {

Result<int> column_of(const sqlite::Statement& row, std::string_view name) {
  for (int i = 0; i < row.column_count(); ++i) {
    const char* n = sqlite3_column_name(row.handle(), i);
    // SQLite may return a null name when memory runs out, and comparing with that would be
    // undefined. The match is case-sensitive, and the first of two equal names wins.
    if (n && name == n) return i;
  }
  return fail("Invalid column name: " + std::string(name));
}

Result<std::int64_t> int_column(const sqlite::Statement& row, std::string_view name) {
  return row.read_int(VL_TRY(column_of(row, name)));
}
Result<std::string> text_column(const sqlite::Statement& row, std::string_view name) {
  return row.read_text(VL_TRY(column_of(row, name)));
}
Result<std::optional<std::int64_t>> opt_int_column(const sqlite::Statement& row, std::string_view name) {
  return row.read_opt_int(VL_TRY(column_of(row, name)));
}
Result<std::optional<std::string>> opt_text_column(const sqlite::Statement& row, std::string_view name) {
  return row.read_opt_text(VL_TRY(column_of(row, name)));
}

}  // namespace vl::events
