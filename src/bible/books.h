// Books and verses of one version as the views show them: book lists with their
// names, chapter rows, the display form of verse text and the merge of several
// versions side by side.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cached_connection.h"
#include "core/result.h"
#include "core/sqlite.h"

namespace vl::bible {

struct BibleBook {
  std::string usfm;
  std::string name;
  std::int64_t chapters = 0;
};

// The built-in Malayalam name of a book of the 66-book canon; none otherwise.
std::optional<std::string_view> malayalam_book_name(std::string_view usfm);

// The version's books in canonical order; with `malayalam`, names from the
// built-in table where it has one.
Result<std::vector<BibleBook>> load_books(sqlite::Connection& db, bool malayalam);

// The name of the book with this code, or the code itself when there is none.
std::string book_name_or_code(const std::vector<BibleBook>& books, std::string_view usfm);

// Pilcrows dropped, white space runs collapsed to one space, no space at the ends.
std::string clean_verse_text(std::string_view text);

// The number after the last "." of a verse id (JHN.3.16 gives 16); 0 when that
// piece is not a whole number (16a, "", an overflow).
std::int64_t verse_number(std::string_view verse_id);

// A whole decimal number with an optional sign, within 64 bits.
std::optional<std::int64_t> parse_i64(std::string_view s);

struct ChapterRow {
  std::string id;
  std::int64_t num = 0;
  std::string text;  // cleaned
};

// The verses of one chapter in canon order.
Result<std::vector<ChapterRow>> chapter_rows(sqlite::CachedConnection& db, std::string_view book, std::int64_t chapter);

struct MergedVerse {
  std::string id;  // from the first version (in request order) that has the number
  std::int64_t num = 0;
  std::vector<std::string> texts;  // one per version, "" where it lacks the verse
};

// One entry per verse number over all versions, in ascending number order;
// within one version the last row with a number wins.
std::vector<MergedVerse> merge_verses(const std::vector<std::vector<ChapterRow>>& versions);

}  // namespace vl::bible
