// Reading the song library: full-text search and the languages in use.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "core/sqlite.h"

namespace vl::lyrics {

inline constexpr std::int64_t kMaxSongHits = 10000;

struct SongHit {
  std::int64_t id;
  std::string title;
  std::string lang;
};

// Best match first; an empty query lists songs by title. lang "" means every
// language. The caller holds the song library lock.
Result<std::vector<SongHit>> search_songs(sqlite::Connection& db, std::string_view query, std::string_view lang);
Result<std::vector<std::string>> song_languages(sqlite::Connection& db);

}  // namespace vl::lyrics
