// A copy of a store file taken before its schema changes, so that an upgrade
// that goes wrong in a way no transaction can catch still leaves the operator
// the old data.
#pragma once
#include <filesystem>

#include "core/result.h"
#include "core/sqlite.h"
#include "lib/file_system.h"

namespace vl::events {

// "{file}.bak-v{version}" beside the connection's main database file.
std::filesystem::path backup_path(const std::filesystem::path& db_file, int version);

// Writes a consistent image of the connection's main database (what a
// write-ahead log holds included) to backup_path through the durable-write
// helper, replacing an older copy of that name. An in-memory or temporary
// database has no file and is not copied.
Status back_up_store(sqlite::Connection& db, int version, FileSystem& fs = real_file_system());

}  // namespace vl::events
