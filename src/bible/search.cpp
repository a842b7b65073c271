#include "bible/search.h"

#include <unordered_map>

#include "bible/bible_file.h"
#include "bible/registry.h"
#include "bible/search_index.h"
#include "lyrics/fts_query.h"

namespace fs = std::filesystem;

namespace vl::bible {
namespace {

struct CurrentIndex {
  BibleHandle handle;
  // Opened under the index lock: the query still reads this index when a
  // removal deletes the file right after the lock is let go.
  sqlite::Connection index;
};

// Under the index lock: makes the index current. The handle is looked up again
// here, so a version removed meanwhile gets no new index, and one replaced
// meanwhile is indexed from its new file.
Result<CurrentIndex> ensure_index(Dbs& dbs, std::string_view translation, const fs::path& index_path) {
  auto index_lock = VL_TRY(dbs.index_lock.lock());
  auto handle = VL_TRY(open_bible(dbs, translation));
  auto bible = VL_TRY(open_bible_readonly(handle->path));
  auto stamp = VL_TRY(index_stamp(bible));
  if (auto index = open_current_index(index_path, stamp)) return CurrentIndex{std::move(handle), std::move(*index)};
  VL_CHECK(build_search_index(bible, stamp, index_path, *dbs.files));
  auto index = VL_TRY(sqlite::Connection::open(index_path, sqlite::OpenMode::ReadOnly));
  return CurrentIndex{std::move(handle), std::move(index)};
}

Result<std::vector<VerseHit>> match(sqlite::Connection& index, const std::string& expression) {
  auto st = VL_TRY(index.prepare("SELECT book, chapter, verse, text FROM v WHERE v MATCH ?1 ORDER BY rank LIMIT ?2"));
  st.bind(1, expression).bind(2, kMaxVerseHits);
  std::vector<VerseHit> hits;
  while (VL_TRY(st.step())) {
    VerseHit h;
    h.book = st.get_text(0);
    h.chapter = st.get_int(1);
    h.verse = st.get_int(2);
    h.text = st.get_text(3);
    hits.push_back(std::move(h));
  }
  return hits;
}

}  // namespace

void label_search_hits(const std::vector<BibleBook>& books, std::vector<VerseHit>& hits) {
  std::unordered_map<std::string, std::string> names;
  for (const auto& b : books) names[b.usfm] = b.name;
  for (auto& h : hits) {
    auto it = names.find(h.book);
    h.label = (it == names.end() ? h.book : it->second) + " " + std::to_string(h.chapter) + ":" + std::to_string(h.verse);
  }
}

Result<std::vector<VerseHit>> search_bible_blocking(Dbs& dbs, std::string_view translation, std::string_view query) {
  VL_CHECK(open_bible(dbs, translation));
  fs::path index_path = search_index_path(dbs, translation);
  auto current = VL_TRY(ensure_index(dbs, translation, index_path));
  const BibleHandle& handle = current.handle;

  std::vector<VerseHit> hits;
  if (auto expression = lyrics::fts_query(query)) hits = VL_TRY(match(current.index, *expression));

  std::vector<BibleBook> books;
  {
    auto db = VL_TRY(handle->db.lock());
    bool malayalam = is_malayalam_bible(dbs, translation);
    books = VL_TRY(logged(load_books(db->db(), malayalam)));
  }
  label_search_hits(books, hits);
  return hits;
}

}  // namespace vl::bible
