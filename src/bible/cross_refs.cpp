/*
 * Finds the most voted links of one verse and gives each its label and its text in the version
 * being read. Links come from one database, names and texts from another, so they are joined in
 * memory: best_links sets the order, and maps keyed by book code and verse id supply the rest.
 * Both databases stay locked until the result is built.
 */
#include "bible/cross_refs.h"

#include <unordered_map>

#include "bible/books.h"
#include "bible/registry.h"
#include "core/sqlite_columns.h"

namespace vl::bible {
namespace {

struct Link {
  std::string to;
  std::int64_t votes;
};

Result<std::vector<Link>> best_links(sqlite::CachedConnection& crossrefs, std::string_view reference) {
  auto st = VL_TRY(crossrefs.cached(
      "SELECT to_reference, votes FROM cross_references WHERE from_reference=?1 ORDER BY votes DESC LIMIT ?2"));
  // The limit also bounds the number of placeholders verse_texts has to bind.
  st->bind(1, reference).bind(2, kMaxCrossRefs);
  std::vector<Link> links;
  while (VL_TRY(st->step())) links.push_back({VL_TRY(sqlite::text_at(*st, 0)), VL_TRY(sqlite::int_at(*st, 1))});
  return links;
}

Result<std::unordered_map<std::string, std::string>> verse_texts(sqlite::Connection& db, const std::vector<Link>& links) {
  // COALESCE turns a null text into "", so a verse stored without text is still found and kept.
  std::string sql = "SELECT verseid, COALESCE(versetexts, '') FROM verses WHERE verseid IN (";
  // One placeholder per link: three links give "IN (?,?,?)".
  for (std::size_t i = 0; i < links.size(); ++i) sql += i ? ",?" : "?";
  sql += ")";
  auto st = VL_TRY(db.prepare(sql));
  for (std::size_t i = 0; i < links.size(); ++i) st.bind(static_cast<int>(i + 1), links[i].to);
  std::unordered_map<std::string, std::string> texts;
  while (VL_TRY(st.step())) texts[st.get_text(0)] = st.get_text(1);
  return texts;
}

// book.chapter.verse with whole-number chapter and verse; parts after the third
// are ignored.
bool split_verse_id(std::string_view id, CrossRef& out) {
  // In JHN.3.16 the dots are at 3 and 5: the chapter is the one character at 4, the verse runs
  // from 6 to the end.
  auto first = id.find('.');
  if (first == std::string_view::npos) return false;
  auto second = id.find('.', first + 1);
  if (second == std::string_view::npos) return false;
  auto third = id.find('.', second + 1);
  auto chapter = parse_i64(id.substr(first + 1, second - first - 1));
  auto verse = parse_i64(id.substr(second + 1, third == std::string_view::npos ? id.npos : third - second - 1));
  if (!chapter || !verse) return false;
  out.book = std::string(id.substr(0, first));
  out.chapter = *chapter;
  out.verse = *verse;
  return true;
}

}  // namespace

Result<std::vector<CrossRef>> cross_refs(Dbs& dbs, std::string_view translation, std::string_view reference) {
  auto handle = VL_TRY(open_bible(dbs, translation));
  auto version = VL_TRY(handle->db.lock());
  auto crossrefs = VL_TRY(dbs.crossrefs_db.lock());
  bool malayalam = is_malayalam_bible(dbs, translation);

  auto links = VL_TRY(logged(best_links(*crossrefs, reference)));
  // Leaving here spares the later queries and keeps verse_texts from building an empty "IN ()".
  if (links.empty()) return std::vector<CrossRef>{};

  auto books = VL_TRY(logged(load_books(version->db(), malayalam)));
  std::unordered_map<std::string, std::string> names;
  for (auto& b : books) names[b.usfm] = b.name;
  auto texts = VL_TRY(logged(verse_texts(version->db(), links)));

  std::vector<CrossRef> out;
  // Walks the links and not the texts, because the hash map does not keep the order by votes.
  for (auto& link : links) {
    auto text = texts.find(link.to);
    if (text == texts.end()) continue;
    CrossRef ref;
    if (!split_verse_id(link.to, ref)) continue;
    auto name = names.find(ref.book);
    ref.label = (name == names.end() ? ref.book : name->second) + " " + std::to_string(ref.chapter) + ":" +
                std::to_string(ref.verse);
    ref.text = clean_verse_text(text->second);
    ref.votes = link.votes;
    // Moved last, since the lookups above still read the id.
    ref.reference = std::move(link.to);
    out.push_back(std::move(ref));
  }
  return out;
}

}  // namespace vl::bible
