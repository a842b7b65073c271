// Related verses of a selected verse: the best links of the cross-reference
// database, with their texts in the version being read.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "lib/dbs.h"

namespace vl::bible {

inline constexpr int kMaxCrossRefs = 30;

struct CrossRef {
  std::string reference;  // the related verse's id
  std::string label;      // "{book name} {chapter}:{verse}"
  std::string book;
  std::int64_t chapter = 0;
  std::int64_t verse = 0;
  std::string text;
  std::int64_t votes = 0;
};

// At most 30 links, most votes first; links to verses the version lacks, or
// with malformed ids, are left out. Locks the version, then crossrefs_db.
Result<std::vector<CrossRef>> cross_refs(Dbs& dbs, std::string_view translation, std::string_view reference);

}  // namespace vl::bible
