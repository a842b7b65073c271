/*
 * Builds two small Bibles and a link database, then checks which links of a verse come back, in
 * what order and with which label and text. The result depends on both sides: the votes of a link
 * decide its rank, while the chosen version decides whether the target can be shown. The last test
 * swaps the link database for one with a broken row and checks how a failing read ends.
 */
#include <gtest/gtest.h>

#include "bible/cross_refs.h"
#include "bible_env.h"

namespace vl::bible {
namespace {

using testing::BibleEnv;
using testing::english_bible;
using testing::FixtureBible;
using testing::FixtureLink;

class CrossRefs : public BibleEnv {
 protected:
  void SetUp() override {
    FixtureBible en = english_bible("English", "en");
    en.verse("JHN.3.21", "JHN", 3, std::nullopt);   // in the version, with no text
    en.verse("XYZ.1.1", "XYZ", 1, "\u00B6outside  the books");  // a book the table lacks
    en.verse("PSA.23.1.b", "PSA", 23, "second half");
    install("en", en);
    FixtureBible ml = english_bible("Malayalam", "ml");
    ml.language = "Malayalam";
    install("mal", ml);

    std::vector<FixtureLink> links;
    // 40 links from JHN.3.16 with votes 1..40, to JHN.1.1 .. JHN.2.20.
    for (int i = 0; i < 40; ++i)
      links.push_back({"JHN.3.16", "JHN." + std::to_string(1 + i / 20) + "." + std::to_string(1 + i % 20), i + 1});
    // By votes these rank 9, 8, 8, 7, 6, 5 and 1. The first three have no verse to show, so a
    // lookup in "en" starts with the 7 votes of JHN.3.21.
    links.push_back({"GEN.1.1", "JHN.1.1", 5});
    links.push_back({"GEN.1.1", "JHN.3.99", 9});  // the version lacks it
    links.push_back({"GEN.1.1", "JHN.3", 8});     // malformed ids
    links.push_back({"GEN.1.1", "JHN.x.1", 8});
    links.push_back({"GEN.1.1", "JHN.3.21", 7});
    links.push_back({"GEN.1.1", "XYZ.1.1", 6});
    links.push_back({"GEN.1.1", "PSA.23.1.b", 1});  // parts after the verse are ignored
    open_crossrefs(links);
  }
  std::vector<std::string> labels(const std::vector<CrossRef>& refs) {
    std::vector<std::string> out;
    for (const auto& r : refs) out.push_back(r.label);
    return out;
  }
};

TEST_F(CrossRefs, TheThirtyBestLinksMostVotesFirst) {
  auto refs = cross_refs(dbs, "en", "JHN.3.16").value();
  ASSERT_EQ(refs.size(), 30u);
  // Votes run down from 40, so thirty links end at 11. The link made with i = 39 has 40 votes and
  // leads to 2.20, since 1 + 39 / 20 = 2 and 1 + 39 % 20 = 20.
  EXPECT_EQ(refs[0].votes, 40);
  EXPECT_EQ(refs[0].reference, "JHN.2.20");
  EXPECT_EQ(refs[0].label, "John 2:20");
  EXPECT_EQ(refs[0].text, "en JHN 2:20");
  EXPECT_EQ(refs[29].votes, 11);
  for (std::size_t i = 1; i < refs.size(); ++i) EXPECT_GT(refs[i - 1].votes, refs[i].votes);
}

TEST_F(CrossRefs, LinksTheVersionCannotShowAreLeftOut) {
  auto refs = cross_refs(dbs, "en", "GEN.1.1").value();
  EXPECT_EQ(labels(refs), (std::vector<std::string>{"John 3:21", "XYZ 1:1", "John 1:1", "Psalms 23:1"}));
  EXPECT_EQ(refs[0].text, "");  // the verse is there with no text
  EXPECT_EQ(refs[1].text, "outside the books");
  EXPECT_EQ(refs[3].book, "PSA");
  EXPECT_EQ(refs[3].chapter, 23);
  EXPECT_EQ(refs[3].verse, 1);
  EXPECT_TRUE(cross_refs(dbs, "en", "REV.1.1").value().empty());
}

TEST_F(CrossRefs, MalayalamVersionsLabelWithMalayalamNames) {
  auto refs = cross_refs(dbs, "mal", "GEN.1.1").value();
  // "mal" got none of the extra verses of "en", so of the seven links just JHN.1.1 is left.
  EXPECT_EQ(labels(refs), (std::vector<std::string>{"യോഹന്നാൻ 1:1"}));
}

TEST_F(CrossRefs, CommandAnswersItsKeysInOrder) {
  auto refs = call("cross_refs", {{"translation", "en"}, {"reference", "GEN.1.1"}}).value();
  // Index 2 is the link with 5 votes, behind those with 7 and 6. Comparing the dumped string pins
  // the key order too.
  EXPECT_EQ(refs[2].dump(),
            R"({"reference":"JHN.1.1","label":"John 1:1","book":"JHN","chapter":1,"verse":1,"text":"en JHN 1:1","votes":5})");
  EXPECT_EQ(call("cross_refs", {{"translation", "x"}, {"reference", "GEN.1.1"}}).error(), "unknown translation: x");
}

TEST_F(CrossRefs, ADatabaseErrorIsReturned) {
  testing::write_crossrefs(tmp / "data" / "bad.sqlite", {});
  {
    auto db = sqlite::Connection::open(tmp / "data" / "bad.sqlite").value();
    // The table accepts the NULL, so the failure shows up when the row is read, not here.
    ASSERT_TRUE(db.exec("INSERT INTO cross_references VALUES ('GEN.1.1', NULL, 3)"));
  }
  **dbs.crossrefs_db.lock() = sqlite::CachedConnection(open_bible_readonly(tmp / "data" / "bad.sqlite").value());
  auto r = cross_refs(dbs, "en", "GEN.1.1");
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message.find("Invalid column type Null"), std::string::npos) << r.error();
  // Both locks were let go again.
  EXPECT_TRUE(dbs.crossrefs_db.lock());
  EXPECT_TRUE(open_bible(dbs, "en").value()->db.lock());
}

}  // namespace
}  // namespace vl::bible
