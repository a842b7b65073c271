// The cross-reference database: links from verse to verse by verse id, each
// with a score (votes), read best first.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/result.h"

namespace vl::bible_data {

struct Link {
  std::string from;
  std::string to;
};

struct CrossRef {
  std::string from;
  std::string to;
  std::int64_t votes = 0;
};

// Scores a set of links that carries no votes of its own: 2 when the two verses
// point at each other, 1 otherwise. A verse's link to itself and a repeated link
// are dropped; the rest keep their order.
std::vector<CrossRef> score_links(const std::vector<Link>& links);

// Writes the file at path, replacing what was there. Links of one verse with
// equal votes are read back in the order given here.
Status write_crossrefs_file(const std::filesystem::path& path, const std::vector<CrossRef>& refs);

}  // namespace vl::bible_data
