// Reading the song library: full-text search and the languages in use.
#pragma once
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "core/sqlite.h"

namespace vl::lyrics {

inline constexpr std::int64_t kMaxSongHits = 10000;
// The answer of a search that stopped because a newer one was asked for.
inline constexpr std::string_view kSearchCancelled = "Search cancelled";

struct SongHit {
  std::int64_t id;
  std::string title;
  std::string lang;
  friend bool operator==(const SongHit&, const SongHit&) = default;
};

// Best match first; an empty query lists songs by title. lang "" means every
// language. The caller holds the song library lock. When `stop` is requested
// on the way the answer is the error kSearchCancelled.
Result<std::vector<SongHit>> search_songs(sqlite::Connection& db, std::string_view query, std::string_view lang,
                                          const std::stop_token& stop = {});

// One row of an answer; the texts are valid during the call only.
using SongHitSink = std::function<void(std::int64_t id, std::string_view title, std::string_view lang)>;
// search_songs' rows handed to `sink` in order, for answers written out without
// a copy of every title; only the first `limit` (at most kMaxSongHits) of them.
// After an error the rows handed are no answer.
Status search_songs_into(sqlite::Connection& db, std::string_view query, std::string_view lang,
                         const SongHitSink& sink, const std::stop_token& stop = {},
                         std::int64_t limit = kMaxSongHits);
Result<std::vector<std::string>> song_languages(sqlite::Connection& db);

}  // namespace vl::lyrics
