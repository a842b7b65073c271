// Builds crossrefs.sqlite from the links the cross-reference set lists:
//   crossrefs_db LINKS.tsv OUTPUT.sqlite
// LINKS.tsv holds one link a line, "FROM<TAB>TO", verse ids such as JHN.3.16.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "bible-data/crossref_file.h"

namespace fs = std::filesystem;
using vl::fail;
using vl::Result;
using vl::Status;
using namespace vl::bible_data;

namespace {

// Leading zeros are refused, so "0" and "03" fail. Each number then has one spelling, and verse
// ids can be compared as plain text.
bool is_number(std::string_view s) {
  if (s.empty() || s.front() == '0') return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// A book code of three capitals or digits, a chapter and a verse: "1JN.4.8".
bool is_verse_id(std::string_view id) {
  // Seven characters is the shortest id, as in "JHN.3.1"; the size check also makes the index 3
  // valid.
  if (id.size() < 7 || id[3] != '.') return false;
  for (char c : id.substr(0, 3))
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  std::string_view rest = id.substr(4);
  // Splits at the first dot. A further dot lands in the verse part and fails the digit test, so
  // "JHN.3.16.2" is refused.
  std::size_t dot = rest.find('.');
  return dot != std::string_view::npos && is_number(rest.substr(0, dot)) && is_number(rest.substr(dot + 1));
}

// One malformed line, even a blank one, fails the whole read with its line number, counted from 1,
// rather than being skipped.
Result<std::vector<Link>> read_links(const fs::path& tsv) {
  std::ifstream in(tsv);
  if (!in) return fail("cannot read " + tsv.string());
  std::vector<Link> links;
  std::size_t n = 0;
  for (std::string line; std::getline(in, line);) {
    ++n;
    std::size_t tab = line.find('\t');
    Link l;
    // Without a tab both ids stay empty and fail the check below. A second tab ends up in the
    // target id and fails there as well.
    if (tab != std::string::npos) l = {line.substr(0, tab), line.substr(tab + 1)};
    if (!is_verse_id(l.from) || !is_verse_id(l.to))
      return fail(tsv.string() + ":" + std::to_string(n) + ": not two verse ids: " + line);
    links.push_back(std::move(l));
  }
  if (links.empty()) return fail(tsv.string() + " holds no links");
  return links;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s LINKS.tsv OUTPUT.sqlite\n", argv[0]);
    return 2;
  }
  auto started = std::chrono::steady_clock::now();
  auto links = read_links(argv[1]);
  std::vector<CrossRef> refs;
  if (links) refs = score_links(*links);
  // A read error is carried into the same status as a write error, so both are reported in one
  // place and the output is not touched.
  Status st = links ? write_crossrefs_file(argv[2], refs) : Status(fail(links.error()));
  if (!st) {
    std::fprintf(stderr, "crossrefs_db: %s\n", st.error().message.c_str());
    return 1;
  }
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  // Counts the links kept after scoring, which can be fewer than the lines read.
  std::printf("%s: %zu links in %lld ms\n", fs::path(argv[2]).filename().c_str(), refs.size(), static_cast<long long>(ms));
  return 0;
}
