// Reading books, chapters and passages of installed versions side by side.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bible/books.h"
#include "core/result.h"
#include "lib/dbs.h"

namespace vl::bible {

struct PassageVerse {
  MergedVerse verse;
  std::vector<std::string> refs;  // "{book name} {chapter}:{verse}" per version
};

Result<std::vector<BibleBook>> bible_books(Dbs& dbs, std::string_view translation);

// Every verse of the chapter that any of the versions has; one version is
// locked at a time, and an id may be given twice.
Result<std::vector<MergedVerse>> bible_chapter(Dbs& dbs, const std::vector<std::string>& translations,
                                               std::string_view book, std::int64_t chapter);

// The verses from verse_start (1 when none) to verse_end (verse_start when only
// that is given; the chapter's end when verse_start is none), with printed
// references. All versions are locked together, in handle order.
Result<std::vector<PassageVerse>> bible_passage(Dbs& dbs, const std::vector<std::string>& translations,
                                                std::string_view book, std::int64_t chapter,
                                                std::optional<std::int64_t> verse_start,
                                                std::optional<std::int64_t> verse_end);

}  // namespace vl::bible
