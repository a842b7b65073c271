// Column readers that refuse a NULL where the schema promises text.
#pragma once
#include <string>
#include <string_view>

#include "core/result.h"
#include "core/sqlite.h"

namespace vl::lyrics {

inline Result<std::string> text_column(const sqlite::Statement& st, int col) {
  if (st.is_null(col)) return fail("Invalid column type Null at index: " + std::to_string(col) + ", expected text");
  return st.get_text(col);
}

// A text column as SQLite holds it, valid until the statement moves on: read
// without a copy ("" for NULL).
inline std::string_view text_view(const sqlite::Statement& st, int col) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.handle(), col));
  return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(st.handle(), col)))
              : std::string_view();
}

inline Result<std::string_view> text_view_column(const sqlite::Statement& st, int col) {
  if (st.is_null(col)) return fail("Invalid column type Null at index: " + std::to_string(col) + ", expected text");
  return text_view(st, col);
}

}  // namespace vl::lyrics
