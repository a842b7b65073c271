// Column readers that refuse a NULL where the schema promises text.
#pragma once
#include <string>

#include "core/result.h"
#include "core/sqlite.h"

namespace vl::lyrics {

inline Result<std::string> text_column(const sqlite::Statement& st, int col) {
  if (st.is_null(col)) return fail("Invalid column type Null at index: " + std::to_string(col) + ", expected text");
  return st.get_text(col);
}

}  // namespace vl::lyrics
