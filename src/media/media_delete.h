// Taking a file out of the library.
#pragma once
#include <cstdint>
#include <filesystem>

#include "core/result.h"
#include "core/sqlite.h"
#include "lib/file_system.h"

namespace vl::media {

// In one transaction: backgrounds of events and run-sheet items that show the
// file go back to 'inherit' (their other background columns stay), and the row
// goes. Only after the commit are the library file and its thumbnail removed,
// so a failure can leave a file without a row, never a row without its file.
// Failed removals are ignored. An id without a row changes nothing. Errors are
// SQLite's text, unmarked.
Status delete_media_row(sqlite::Connection& db, const std::filesystem::path& media_dir, std::int64_t id,
                        FileSystem& fs = real_file_system());

}  // namespace vl::media
