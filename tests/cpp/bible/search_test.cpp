/*
 * Checks full-text search over an installed Bible and the index file behind it. A search opens the
 * version by id, compares the index's stored stamp with the version's revision and verse count,
 * builds a new index where they differ, and then runs the query for ranked, labelled hits. The
 * fixture works on one index path and looks at the file itself, its stamp and its inode, to tell a
 * rebuild from a reuse. The last tests call the index functions directly, with a file system that
 * can be made to fail.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <future>
#include <thread>

#include "bible/search.h"
#include "bible/search_index.h"
#include "bible_env.h"
#include "support/eventually.h"
#include "support/fault_file_system.h"

namespace fs = std::filesystem;

namespace vl::bible {
namespace {

using testing::BibleEnv;
using testing::english_bible;
using testing::FixtureBible;

// Writes ten verses, and the stamps expected below count them as "n10", so adding a verse here
// changes those too. Several verses are odd on purpose: a book absent from the books table, ids
// without a verse part, and text full of query operators.
FixtureBible searchable(std::optional<std::int64_t> revision = std::nullopt) {
  FixtureBible b;
  b.title = "Searchable";
  b.revision = revision;
  b.book("GEN", "Genesis", 50).book("JHN", "John", 21);
  b.verse("GEN.1.1", "GEN", 1, "In the \u00B6 beginning God created the heaven and the earth.");
  b.verse("GEN.1.2", "GEN", 1, "And the earth was without form.");
  b.verse("JHN.3.16", "JHN", 3, "For God so loved the world.");
  b.verse("JHN.3.17", "JHN", 3, "Love, love and love: God is love, and loved.");
  b.verse("JHN.3.18", "JHN", 3, "He that believeth on him is not condemned; a very long verse with love once "
                                "among many other words that dilute its weight in the ranking of the index.");
  b.verse("TOB.1.1", "TOB", 1, "A book the books table does not list: Tobit.");
  b.verse("JHN.4", "JHN", 4, "an id without dots");
  b.verse("JHNx", "JHN", 4, "another id without dots, not a number");
  b.verse("JHN.5.1", "JHN", 5, "\u0D38\u0D4D\u0D28\u0D47\u0D39\u0D02 Malayalam word");
  b.verse("JHN.5.2", "JHN", 5, "quote \" and OR NEAR( operators");
  return b;
}

class Search : public BibleEnv {
 protected:
  // Fixed to the id "s", so the tests that look at the index file install their version under that
  // id.
  fs::path index() const { return tmp / "search" / "s.fts"; }
  std::vector<std::string> labels(std::string_view query, const std::string& id = "s") {
    std::vector<std::string> out;
    auto hits = search_bible_blocking(dbs, id, query);
    // A failed search is recorded as a test failure and gives an empty list, so an expected empty
    // result cannot hide an error.
    EXPECT_TRUE(hits) << (hits ? "" : hits.error().message);
    if (hits)
      for (const auto& h : *hits) out.push_back(h.label);
    return out;
  }
  // Reads the stamp through a connection of its own, straight from the file. An index without a
  // stamp row gives an empty string.
  std::string stored_stamp() {
    auto db = sqlite::Connection::open(index(), sqlite::OpenMode::ReadOnly).value();
    auto st = db.prepare("SELECT value FROM info WHERE key='stamp'").value();
    return st.step().value() ? st.get_text(0) : "";
  }
  // A build writes a temporary file and renames it into place, so a rebuilt index has another
  // inode. An equal inode means that the old file is still there.
  ino_t inode() {
    struct stat s{};
    ::stat(index().c_str(), &s);
    return s.st_ino;
  }
};

TEST_F(Search, FirstSearchBuildsTheIndexAndLaterOnesReuseIt) {
  install("s", searchable());
  EXPECT_FALSE(fs::exists(tmp / "search"));
  EXPECT_TRUE(labels("   ").empty());  // no word: no hits, but the index is built
  ASSERT_TRUE(fs::exists(index()));
  EXPECT_FALSE(fs::exists(tmp / "search" / "s.fts.tmp"));
  // The stamp joins the revision, 0 when the version has none, and the number of verses, ten here.
  EXPECT_EQ(stored_stamp(), "v1:r0:n10");
  auto before = inode();
  EXPECT_EQ(labels("earth"), (std::vector<std::string>{"Genesis 1:2", "Genesis 1:1"}));
  EXPECT_EQ(inode(), before);
}

TEST_F(Search, HitsAreRankedCleanedAndLabelled) {
  install("s", searchable());
  // Stemming lets "love" match "loved" too, so John 3:16 is the third hit beside verses 17 and 18.
  auto hits = search_bible_blocking(dbs, "s", "love").value();
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].label, "John 3:17");  // the short verse full of the word first
  EXPECT_EQ(hits[2].label, "John 3:18");
  EXPECT_EQ(hits[0].book, "JHN");
  EXPECT_EQ(hits[0].chapter, 3);
  EXPECT_EQ(hits[0].verse, 17);

  auto first = search_bible_blocking(dbs, "s", "beginning").value();
  ASSERT_EQ(first.size(), 1u);
  // The paragraph mark is dropped together with one of the spaces around it, so no double space is
  // left between "the" and "beginning".
  EXPECT_EQ(first[0].text, "In the beginning God created the heaven and the earth.");
  EXPECT_EQ(labels("begins"), (std::vector<std::string>{"Genesis 1:1"}));  // stemmed
  EXPECT_EQ(labels("belie"), (std::vector<std::string>{"John 3:18"}));    // the last word is a prefix
  EXPECT_EQ(labels("god world"), (std::vector<std::string>{"John 3:16"}));  // every word must match
  // The books table has no name for TOB, so the label falls back to the code.
  EXPECT_EQ(labels("tobit"), (std::vector<std::string>{"TOB 1:1"}));
  // The number after the last dot of the id is the verse, so "JHN.4" gives 4:4. "JHNx" has no dot
  // and gives verse 0.
  EXPECT_EQ(labels("without dots"), (std::vector<std::string>{"John 4:4", "John 4:0"}));
}

TEST_F(Search, TypedQuerySyntaxIsSearchedAsWords) {
  install("s", searchable());
  // Only John 5:2 holds the word "or" together with a word that begins with "near". Passed on as
  // operators, this text would be a syntax error.
  EXPECT_EQ(labels("\" OR NEAR("), (std::vector<std::string>{"John 5:2"}));
  EXPECT_EQ(labels("AND").size(), 4u);  // the word "and", not an operator
}

TEST_F(Search, IndicWordsStayWhole) {
  FixtureBible b = searchable();
  b.language = "Malayalam";
  install("s", b);
  EXPECT_EQ(labels("\u0D38\u0D4D\u0D28\u0D47"), (std::vector<std::string>{"യോഹന്നാൻ 5:1"}));  // a prefix of the word
  EXPECT_TRUE(labels("\u0D39\u0D02").empty());  // its tail is no word of its own
  // A Malayalam version labels its hits with Malayalam book names, although this fixture's own
  // books table has English ones.
  EXPECT_EQ(labels("earth").front(), "ഉല്പത്തി 1:2");
}

TEST_F(Search, AtMostAHundredHits) {
  FixtureBible b = english_bible();
  // 150 matching verses are well above the limit, so the result shows the cap and not the number
  // of matches.
  for (int i = 1; i <= 150; ++i) b.verse("GEN.2." + std::to_string(i), "GEN", 2, "grace upon grace " + std::to_string(i));
  install("big", b);
  EXPECT_EQ(search_bible_blocking(dbs, "big", "grace").value().size(), 100u);
}

TEST_F(Search, ANewRevisionOrVerseCountRebuilds) {
  auto path = install("s", searchable(3));
  labels("earth");
  EXPECT_EQ(stored_stamp(), "v1:r3:n10");

  // Puts another Bible at the same path and registers it under the same id. The index file is not
  // touched, so the next search has to notice by the stamp that it is stale.
  auto replace = [&](const FixtureBible& b) {
    fs::remove(path);
    testing::write_bible(path, b);
    ASSERT_TRUE(register_bible(dbs, read_bible_file(path, true).value()));
  };
  FixtureBible next = searchable(4);
  // Changes a text but not the number of verses, so the revision, 3 against 4, is the sole sign
  // that the index is out of date.
  next.verses[0].text = "Replaced text about light";
  replace(next);
  EXPECT_EQ(labels("light"), (std::vector<std::string>{"Genesis 1:1"}));
  EXPECT_EQ(stored_stamp(), "v1:r4:n10");

  // Keeps revision 4 and adds a verse, so now the count, 10 against 11, has to cause the rebuild.
  // It starts from the plain fixture, which is why Genesis 1:1 no longer mentions light.
  FixtureBible more = searchable(4);
  more.verse("GEN.1.3", "GEN", 1, "Let there be light");
  replace(more);
  EXPECT_EQ(labels("light"), (std::vector<std::string>{"Genesis 1:3"}));
  EXPECT_EQ(stored_stamp(), "v1:r4:n11");
}

TEST_F(Search, DamagedIndexesAndLeftoversAreReplaced) {
  install("s", searchable());
  fs::create_directories(tmp / "search");
  std::ofstream(index()) << "not an index";
  std::ofstream(tmp / "search" / "s.fts.tmp") << "left from a crash";
  EXPECT_EQ(labels("heaven"), (std::vector<std::string>{"Genesis 1:1"}));
  EXPECT_FALSE(fs::exists(tmp / "search" / "s.fts.tmp"));

  // A database of the right name but the wrong content is rebuilt too.
  fs::remove(index());
  // This file opens as a valid database but has a NULL stamp and no search table, so opening alone
  // is not enough to accept an index.
  ASSERT_TRUE(sqlite::Connection::open(index())->exec("CREATE TABLE info (key, value); INSERT INTO info VALUES ('stamp', NULL)"));
  EXPECT_EQ(labels("heaven"), (std::vector<std::string>{"Genesis 1:1"}));
}

TEST_F(Search, AFailedBuildLeavesTheOldIndexAndIsTriedAgain) {
  auto path = install("s", searchable());
  labels("earth");
  auto before = inode();
  // A verse with a NULL book makes the build fail after the stamp changed.
  FixtureBible broken = searchable(9);
  broken.verses[1].book = "";
  fs::remove(path);
  testing::write_bible(path, broken, "UPDATE verses SET book=NULL WHERE verseid='GEN.1.2'");
  ASSERT_TRUE(register_bible(dbs, read_bible_file(path, true).value()));
  auto r = search_bible_blocking(dbs, "s", "earth");
  // The search reports the failed build; it does not answer from the outdated index, even though
  // that file is kept.
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message.find("Invalid column type Null"), std::string::npos) << r.error();
  EXPECT_EQ(inode(), before);
  EXPECT_FALSE(fs::exists(tmp / "search" / "s.fts.tmp"));
}

TEST_F(Search, TheBuildDoesNotWaitForTheVersionsReaders) {
  install("s", searchable());
  auto handle = open_bible(dbs, "s").value();
  // Declared outside the block because a future from std::async waits in its destructor. Inside, a
  // failure there would wait for the search while the version is still locked.
  std::future<Result<std::vector<VerseHit>>> search;
  {
    auto reader = handle->db.lock().value();  // a command reading the version meanwhile
    search = std::async(std::launch::async, [&] { return search_bible_blocking(dbs, "s", "earth"); });
    // The index appears while this thread holds the version's lock, so the build cannot depend on
    // that lock.
    EXPECT_TRUE(vl::testing::eventually([&] { return fs::exists(index()); }))
        << "the index was built while the version was locked";
  }
  // The result is collected after the block has released the reader's lock, so the search is free
  // to take it for the rest of its work.
  EXPECT_EQ(search.get().value().size(), 2u);
}

TEST_F(Search, ErrorsAndTheCommand) {
  install("s", searchable());
  EXPECT_EQ(search_bible_blocking(dbs, "nope", "x").error(), "unknown translation: nope");
  auto hits = call("search_bible", {{"translation", "s"}, {"query", "created"}}).value();
  EXPECT_EQ(hits.dump(),
            R"([{"book":"GEN","chapter":1,"verse":1,"label":"Genesis 1:1","text":"In the beginning God created the heaven and the earth."}])");
  // The query is a required argument; leaving it out is an error and not an empty search.
  EXPECT_FALSE(call("search_bible", {{"translation", "s"}}));
}

TEST(SearchIndex, AFailedMoveIntoPlaceKeepsTheOldIndex) {
  vl::testing::TempDir tmp;
  testing::write_bible(tmp / "b.sqlite", searchable());
  auto bible = sqlite::Connection::open(tmp / "b.sqlite").value();
  auto index = tmp / "search" / "b.fts";
  // Puts a complete index in place through the real file system, so the failing build below has
  // something to preserve.
  ASSERT_TRUE(build_search_index(bible, "old", index));
  vl::testing::FaultFileSystem files;
  // Only the next rename fails, so the later build with the same object goes through.
  files.fail_next(vl::testing::FaultFileSystem::Op::Rename);
  auto r = build_search_index(bible, "new", index, files);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, vl::testing::FaultFileSystem::kInjected);
  // open_current_index is asked for the stamp "old", so this proves that the previous index is
  // both present and unchanged in its stamp.
  EXPECT_TRUE(open_current_index(index, "old"));
  EXPECT_TRUE(fs::exists(tmp / "search" / "b.fts.tmp"));  // removed by the next build

  // A crash right after the build: the renamed index survives the folder sync.
  ASSERT_TRUE(build_search_index(bible, "new", index, files));
  // After the simulated crash the new index has to open and the temporary file has to be gone, so
  // the rename was already durable when the build returned.
  files.crash();
  EXPECT_TRUE(open_current_index(index, "new"));
  EXPECT_FALSE(fs::exists(tmp / "search" / "b.fts.tmp"));
}

TEST(SearchIndex, StampOfAVersionWithoutRevision) {
  vl::testing::TempDir tmp;
  testing::write_bible(tmp / "b.sqlite", searchable());
  auto db = sqlite::Connection::open(tmp / "b.sqlite").value();
  EXPECT_EQ(index_stamp(db).value(), "v1:r0:n10");
  // A negative revision goes into the stamp with its sign.
  ASSERT_TRUE(db.exec("UPDATE meta SET revision=-12"));
  EXPECT_EQ(index_stamp(db).value(), "v1:r-12:n10");
}

}  // namespace
}  // namespace vl::bible
