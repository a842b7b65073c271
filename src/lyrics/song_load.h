// Reading one stored song as slides, transposed and split on request.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "core/sqlite.h"
#include "lyrics/slide.h"

namespace vl::lyrics {

struct Song {
  std::int64_t id = 0;
  std::string title, lang, body;  // body as stored, never transposed
  std::optional<std::string> author;
  std::optional<std::string> key;           // shown key, after transposition
  std::optional<std::string> original_key;  // stored key
  std::vector<Slide> slides;
};

// The caller holds the song library lock. max_lines 0: no splitting. Errors are
// the database layer's texts ("Query returned no rows" for an unknown id).
Result<Song> load_song(sqlite::Connection& db, std::int64_t id, std::uint32_t max_lines, int transpose);

}  // namespace vl::lyrics
