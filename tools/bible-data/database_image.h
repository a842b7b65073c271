// The data files are built as in-memory databases and written out in one piece
// through the durable write, so a failed or interrupted build never leaves a
// half-written file that a later build would take as up to date.
#pragma once
#include <filesystem>

#include "core/result.h"
#include "core/sqlite.h"

namespace vl::bible_data {

// An empty in-memory database to build a data file in.
Result<sqlite::Connection> open_database_image();

// Writes the database as one file at target, replacing what was there; the
// target's folder is made when missing.
Status write_database_image(sqlite::Connection& db, const std::filesystem::path& target);

}  // namespace vl::bible_data
