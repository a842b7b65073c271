// The per-version full-text index: a SQLite file "{id}.fts" in the search
// folder, built whole from the Bible file and stamped with what it was built
// from, so a changed revision or verse count makes the next search rebuild it.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "core/result.h"
#include "core/sqlite.h"
#include "lib/file_system.h"

namespace vl::bible {

inline constexpr int kIndexFormat = 1;

// "v1:r{revision}:n{verse count}" of the Bible on this connection.
Result<std::string> index_stamp(sqlite::Connection& bible);

// A read-only connection to the index at index_path when it is stamped exactly
// `stamp`; none when it is missing, damaged, foreign or stale.
std::optional<sqlite::Connection> open_current_index(const std::filesystem::path& index_path, const std::string& stamp);

// Builds the index under "{id}.fts.tmp" in one transaction (SQLite syncs it at
// the commit), renames it into place and syncs the folder; a failure leaves any
// previous index untouched. Errors are returned as their own texts.
Status build_search_index(sqlite::Connection& bible, const std::string& stamp, const std::filesystem::path& index_path,
                          FileSystem& files = real_file_system());

}  // namespace vl::bible
