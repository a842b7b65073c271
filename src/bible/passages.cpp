/*
 * Reads books, chapters and passages of installed versions and merges the versions by verse
 * number. bible_chapter opens, locks and reads one version after another, while bible_passage
 * collects all handles and locks them together before it reads. Both keep their rows in request
 * order, which ties each text of a merged verse to its version.
 */
#include "bible/passages.h"

#include <limits>

#include "bible/registry.h"
#include "bible/version_locks.h"

namespace vl::bible {

Result<std::vector<BibleBook>> bible_books(Dbs& dbs, std::string_view translation) {
  auto handle = VL_TRY(open_bible(dbs, translation));
  auto db = VL_TRY(handle->db.lock());
  bool malayalam = is_malayalam_bible(dbs, translation);
  return logged(load_books(db->db(), malayalam));
}

Result<std::vector<MergedVerse>> bible_chapter(Dbs& dbs, const std::vector<std::string>& translations,
                                               std::string_view book, std::int64_t chapter) {
  if (translations.size() > kMaxSideBySide) return fail(kTooManyVersions);
  std::vector<std::vector<ChapterRow>> rows;
  rows.reserve(translations.size());
  for (const auto& id : translations) {
    // Handle and lock end with each pass, so an id given twice is locked twice in turn and never
    // waits on itself.
    auto handle = VL_TRY(open_bible(dbs, id));
    auto db = VL_TRY(handle->db.lock());
    rows.push_back(VL_TRY(logged(chapter_rows(*db, book, chapter))));
  }
  return merge_verses(rows);
}

Result<std::vector<PassageVerse>> bible_passage(Dbs& dbs, const std::vector<std::string>& translations,
                                                std::string_view book, std::int64_t chapter,
                                                std::optional<std::int64_t> verse_start,
                                                std::optional<std::int64_t> verse_end) {
  if (translations.size() > kMaxSideBySide) return fail(kTooManyVersions);
  // Declared before the locks, so that the handles are destroyed after them.
  std::vector<BibleHandle> handles;
  handles.reserve(translations.size());
  for (const auto& id : translations) handles.push_back(VL_TRY(open_bible(dbs, id)));
  auto locks = VL_TRY(VersionLocks::lock(handles));

  std::vector<bool> malayalam;
  for (const auto& id : translations) malayalam.push_back(is_malayalam_bible(dbs, id));

  // Both lists share their index with translations.
  std::vector<std::string> book_names;
  std::vector<std::vector<ChapterRow>> rows;
  for (std::size_t i = 0; i < translations.size(); ++i) {
    auto books = VL_TRY(logged(load_books(locks.at(i).db(), malayalam[i])));
    book_names.push_back(book_name_or_code(books, book));
    rows.push_back(VL_TRY(logged(chapter_rows(locks.at(i), book, chapter))));
  }

  // Start 16 without an end gives 16 to 16, and start 16 with end 18 gives 16 to 18. Without a
  // start the range is 1 to the largest number, and verse_end is not looked at.
  std::int64_t from = verse_start.value_or(1);
  std::int64_t to = !verse_start ? std::numeric_limits<std::int64_t>::max() : verse_end.value_or(*verse_start);
  std::vector<PassageVerse> out;
  for (auto& verse : merge_verses(rows)) {
    if (verse.num < from || verse.num > to) continue;
    PassageVerse p;
    // A version that lacks the verse gets a reference too, so refs and texts stay the same length.
    for (const auto& name : book_names)
      p.refs.push_back(name + " " + std::to_string(chapter) + ":" + std::to_string(verse.num));
    p.verse = std::move(verse);
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace vl::bible
