// What songs_fts itself holds about its rows, read the way FTS5's bm25 reads it:
// the row count and token totals, each song's token counts, and how often one
// phrase occurs in each song.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/result.h"
#include "core/sqlite.h"

namespace vl::lyrics {

// bm25 weights of the two columns in the song search.
inline constexpr double kTitleWeight = 5.0;
inline constexpr double kLyricsWeight = 1.0;

// Token counts of a song's title and of its lyrics (search_text) in songs_fts.
struct FtsSizes {
  std::uint32_t title = 0;
  std::uint32_t lyrics = 0;
  friend bool operator==(const FtsSizes&, const FtsSizes&) = default;
};

struct FtsTotals {
  std::int64_t rows = 0;
  std::int64_t title_tokens = 0;
  std::int64_t lyric_tokens = 0;
  friend bool operator==(const FtsTotals&, const FtsTotals&) = default;
};

Result<FtsTotals> read_fts_totals(sqlite::Connection& db);
// Every song's token counts, by song id.
Result<std::unordered_map<std::int64_t, FtsSizes>> read_all_fts_sizes(sqlite::Connection& db);
// One song's; none when songs_fts holds no such row.
Result<std::optional<FtsSizes>> read_fts_sizes(sqlite::Connection& db, std::int64_t id);

// A song in which a phrase occurs, and the phrase's weighted count there
// (kTitleWeight per occurrence in the title, kLyricsWeight per one in the lyrics).
struct PhraseHit {
  std::int64_t id;
  std::uint32_t freq;
};
// Registers the function phrase_hits needs on the connection.
Status register_phrase_freq(sqlite::Connection& db);
// The songs that match one phrase expression, in id order.
Result<std::vector<PhraseHit>> phrase_hits(sqlite::Connection& db, const std::string& expression);

}  // namespace vl::lyrics
