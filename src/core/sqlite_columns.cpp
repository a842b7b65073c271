/*
 * Reads columns of the current row only after checking their stored type, so SQLite never gets to
 * convert a value silently. Each reader runs one shared check and then the matching Statement
 * getter.
 */
#include "core/sqlite_columns.h"

namespace vl::sqlite {
namespace {

const char* class_name(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "Integer";
    case SQLITE_FLOAT: return "Real";
    case SQLITE_TEXT: return "Text";
    case SQLITE_BLOB: return "Blob";
    default: return "Null";
  }
}

Status expect_class(const Statement& st, int col, int wanted, bool null_ok) {
  // The type must be asked for before the value is read, as SQLite leaves it undefined after a
  // conversion.
  int type = sqlite3_column_type(st.handle(), col);
  if (type == wanted || (null_ok && type == SQLITE_NULL)) return {};
  // SQLite can return a null name when memory runs out; the message then carries an empty one.
  const char* name = sqlite3_column_name(st.handle(), col);
  return fail(std::string("Invalid column type ") + class_name(type) + " at index: " + std::to_string(col) +
              ", name: " + (name ? name : "") + ", expected " + class_name(wanted));
}

}  // namespace

Result<std::string> text_at(const Statement& st, int col) {
  VL_CHECK(expect_class(st, col, SQLITE_TEXT, false));
  return st.get_text(col);
}

Result<std::int64_t> int_at(const Statement& st, int col) {
  VL_CHECK(expect_class(st, col, SQLITE_INTEGER, false));
  return st.get_int(col);
}

Result<std::optional<std::string>> opt_text_at(const Statement& st, int col) {
  VL_CHECK(expect_class(st, col, SQLITE_TEXT, true));
  return st.get_opt_text(col);
}

Result<std::optional<std::int64_t>> opt_int_at(const Statement& st, int col) {
  VL_CHECK(expect_class(st, col, SQLITE_INTEGER, true));
  return st.get_opt_int(col);
}

}  // namespace vl::sqlite
