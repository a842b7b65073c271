/*
 * Checks how raw verse links are scored and how scored references are stored as SQLite. The two
 * steps are tested apart, the second with votes written by hand and read back over a read-only
 * connection. Order counts in both, since results are compared position by position.
 */
#include "bible-data/crossref_file.h"

#include <gtest/gtest.h>

#include "core/sqlite.h"
#include "support/temp_dir.h"

namespace vl::bible_data {
namespace {

// Six links give four refs in order of first appearance: the self link and the repeat are dropped.
// GEN.1.1 to JHN.1.1 has 2 votes because the reverse link exists; JHN.1.1 to GEN.1.1, listed once,
// has 2 as well.
TEST(ScoreLinks, MutualLinksGetTwoVotesOthersOne) {
  std::vector<Link> links = {
      {"GEN.1.1", "JHN.1.1"}, {"GEN.1.1", "HEB.11.3"}, {"GEN.1.1", "GEN.1.1"},  // a verse to itself
      {"JHN.1.1", "GEN.1.1"}, {"GEN.1.1", "JHN.1.1"},                            // repeated
      {"PSA.33.6", "GEN.1.1"},
  };
  auto refs = score_links(links);
  ASSERT_EQ(refs.size(), 4u);
  struct Want {
    const char* from;
    const char* to;
    std::int64_t votes;
  } want[] = {{"GEN.1.1", "JHN.1.1", 2}, {"GEN.1.1", "HEB.11.3", 1}, {"JHN.1.1", "GEN.1.1", 2}, {"PSA.33.6", "GEN.1.1", 1}};
  for (std::size_t i = 0; i < refs.size(); ++i) {
    EXPECT_EQ(refs[i].from, want[i].from) << i;
    EXPECT_EQ(refs[i].to, want[i].to) << i;
    EXPECT_EQ(refs[i].votes, want[i].votes) << i;
  }
}

TEST(CrossrefsFile, ReadsBestFirstWithTiesInTheGivenOrder) {
  testing::TempDir dir;
  auto path = dir / "crossrefs.sqlite";
  std::vector<CrossRef> refs = {{"JHN.3.16", "ROM.5.8", 1}, {"JHN.3.16", "1JN.4.9", 2}, {"JHN.3.16", "ROM.8.32", 1},
                                {"GEN.1.1", "JHN.1.1", 2},  {"JHN.3.16", "JHN.1.14", 2}, {"JHN.3.16", "EPH.2.4", 1}};
  ASSERT_TRUE(write_crossrefs_file(path, refs));

  auto db = sqlite::Connection::open_defensive_readonly(path);
  ASSERT_TRUE(db) << db.error();
  // The query names no tie-breaker, so equal votes come back in the given order only through the
  // way the file stores its rows.
  auto q = db->prepare("SELECT to_reference, votes FROM cross_references WHERE from_reference=?1 ORDER BY votes DESC LIMIT ?2");
  ASSERT_TRUE(q);
  // Five rows match; the limit of 4 cuts EPH.2.4, the last of the ties.
  q->bind(1, "JHN.3.16").bind(2, std::int64_t{4});
  std::vector<std::string> got;
  for (auto row = q->step(); row.value_or(false); row = q->step())
    got.push_back(q->get_text(0) + "/" + std::to_string(q->get_int(1)));
  EXPECT_EQ(got, (std::vector<std::string>{"1JN.4.9/2", "JHN.1.14/2", "ROM.5.8/1", "ROM.8.32/1"}));
}

}  // namespace
}  // namespace vl::bible_data
