// Word search in one installed version, through its full-text index.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bible/books.h"
#include "core/result.h"
#include "lib/dbs.h"

namespace vl::bible {

inline constexpr int kMaxVerseHits = 100;

struct VerseHit {
  std::string book;
  std::int64_t chapter = 0;
  std::int64_t verse = 0;
  std::string label;  // "{book name} {chapter}:{verse}"
  std::string text;
};

// Labels hits with the books' names; a book the list lacks shows its code.
void label_search_hits(const std::vector<BibleBook>& books, std::vector<VerseHit>& hits);

// At most 100 verses, best first. Builds the index first when it is missing or
// stale; the build reads the Bible through a connection of its own under the
// index lock only, so the version stays free for reading meanwhile. Runs on the
// blocking pool.
Result<std::vector<VerseHit>> search_bible_blocking(Dbs& dbs, std::string_view translation, std::string_view query);

}  // namespace vl::bible
