// The song library database: seeding, opening and migration to the current schema.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "core/sqlite.h"

namespace vl::lyrics {

inline constexpr int kSongsSchemaVersion = 3;
// Stored in place of a language code that cannot be repaired.
inline constexpr std::string_view kFallbackLang = "ml";

// Opens the library, copying the seed there first when no file exists at that
// path, and migrates it. An existing file is never replaced. The error text stops
// the start; nothing is logged here.
Result<sqlite::Connection> open_songs_db(const std::filesystem::path& db, const std::filesystem::path& seed);

// The full-text table and the triggers that keep it in step with every write,
// as the schema table keeps them: songs_fts first, then songs_ai, songs_ad, songs_au.
struct SchemaObject {
  std::string name;
  std::string sql;
};
std::vector<SchemaObject> songs_fts_schema();

// The steps after opening: the book_numbers index, then the migration when the
// stored version is older than the current one. Used by open_songs_db and by the
// seed builder.
Status prepare_songs_db(sqlite::Connection& db);

}  // namespace vl::lyrics
