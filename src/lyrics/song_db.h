// The song library database: opening, seeding and migration.
#pragma once
#include <filesystem>

#include "core/result.h"
#include "core/sqlite.h"

namespace vl::lyrics {

// Opens APP/songs.db, copying the seed library there first when the file is missing,
// and migrates it. The error text stops the start.
Result<sqlite::Connection> open_songs_db(const std::filesystem::path& db, const std::filesystem::path& seed);

}  // namespace vl::lyrics
