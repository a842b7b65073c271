/*
 * Scores verse links and writes them to a SQLite file. Scoring removes repeats and self-links and
 * raises mutual pairs; writing fills an in-memory table in the order given and saves it once
 * committed.
 */
#include "bible-data/crossref_file.h"

#include <unordered_set>

#include "bible-data/database_image.h"

namespace vl::bible_data {
namespace {

// A descending index keeps links of equal votes in insertion (rowid) order when
// the reader asks for votes from the highest down.
constexpr const char* kSchema =
    "CREATE TABLE cross_references (from_reference TEXT NOT NULL, to_reference TEXT NOT NULL, "
    "votes INTEGER NOT NULL);";
constexpr const char* kIndex = "CREATE INDEX cross_references_by_votes ON cross_references (from_reference, votes DESC);";

// The newline keeps the two ids apart, so "A1" with "2" and "A" with "12" give different keys. Ids
// must not contain one.
std::string pair_key(const std::string& from, const std::string& to) { return from + '\n' + to; }

}  // namespace

std::vector<CrossRef> score_links(const std::vector<Link>& links) {
  std::unordered_set<std::string> seen;
  seen.reserve(links.size());
  std::vector<CrossRef> refs;
  refs.reserve(links.size());
  for (const auto& l : links)
    if (l.from != l.to && seen.insert(pair_key(l.from, l.to)).second) refs.push_back({l.from, l.to, 1});
  // Needs a second pass because the reverse link may come later in the list. Links A to B, B to A
  // and A to C get 2, 2 and 1.
  for (auto& r : refs)
    if (seen.contains(pair_key(r.to, r.from))) r.votes = 2;
  return refs;
}

Status write_crossrefs_file(const std::filesystem::path& path, const std::vector<CrossRef>& refs) {
  auto db = VL_TRY(open_database_image());
  VL_CHECK(db.exec(kSchema));
  auto tx = VL_TRY(sqlite::Transaction::begin(db));
  auto insert = VL_TRY(db.prepare("INSERT INTO cross_references (from_reference, to_reference, votes) VALUES (?, ?, ?)"));
  for (const auto& r : refs) {
    insert.reset();
    insert.bind_all(r.from, r.to, r.votes);
    VL_CHECK(insert.run());
  }
  VL_CHECK(db.exec(kIndex));
  VL_CHECK(tx.commit());
  return write_database_image(db, path);
}

}  // namespace vl::bible_data
