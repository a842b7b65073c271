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

// The views show at most three versions side by side; a longer list is refused
// before anything is read, since each version read costs its whole chapter.
inline constexpr std::size_t kMaxSideBySide = 3;
inline constexpr const char* kTooManyVersions = "Choose at most three Bible versions.";

// Every verse of the chapter that any of the versions has; one version is
// locked at a time, and an id may be given twice. kTooManyVersions for more
// than kMaxSideBySide.
Result<std::vector<MergedVerse>> bible_chapter(Dbs& dbs, const std::vector<std::string>& translations,
                                               std::string_view book, std::int64_t chapter);

// The verses from verse_start (1 when none) to verse_end (verse_start when only
// that is given; the chapter's end when verse_start is none), with printed
// references. All versions are locked together, in handle order.
// kTooManyVersions for more than kMaxSideBySide.
Result<std::vector<PassageVerse>> bible_passage(Dbs& dbs, const std::vector<std::string>& translations,
                                                std::string_view book, std::int64_t chapter,
                                                std::optional<std::int64_t> verse_start,
                                                std::optional<std::int64_t> verse_end);

}  // namespace vl::bible
