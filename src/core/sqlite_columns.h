// Strict column readers: a value must have the storage class the schema
// promises. Their errors read like SQLite's own type errors.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "core/sqlite.h"

namespace vl::sqlite {

Result<std::string> text_at(const Statement& st, int col);
Result<std::int64_t> int_at(const Statement& st, int col);
// NULL is allowed and gives none; any other class but the promised one fails.
Result<std::optional<std::string>> opt_text_at(const Statement& st, int col);
Result<std::optional<std::int64_t>> opt_int_at(const Statement& st, int col);

}  // namespace vl::sqlite
