// Reading result columns by name, so that a reader does not depend on where a
// query put them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "core/sqlite.h"

namespace vl::events {

// The index of the column with that name; "Invalid column name: {name}" when
// the query has none.
Result<int> column_of(const sqlite::Statement& row, std::string_view name);

Result<std::int64_t> int_column(const sqlite::Statement& row, std::string_view name);
Result<std::string> text_column(const sqlite::Statement& row, std::string_view name);
Result<std::optional<std::int64_t>> opt_int_column(const sqlite::Statement& row, std::string_view name);
Result<std::optional<std::string>> opt_text_column(const sqlite::Statement& row, std::string_view name);

}  // namespace vl::events
