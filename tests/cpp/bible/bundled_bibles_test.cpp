// The Bibles and cross references that come with the program, read through the
// commands as the program reads them.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "bible/books.h"
#include "bible/passages.h"
#include "bible_env.h"

namespace fs = std::filesystem;

namespace vl::bible {
namespace {

// Replaces the empty state of BibleEnv with the real data folder, so call() runs against the
// bundled files instead of fixtures.
class BundledBibles : public testing::BibleEnv {
 protected:
  void SetUp() override {
#ifndef VL_BUNDLED_DATA_DIR
    // A skip inside SetUp keeps the test body from running, so no test meets empty databases.
    GTEST_SKIP() << "this build has no bundled Bibles";
#else
    const fs::path data = VL_BUNDLED_DATA_DIR;
    // Nothing is installed in the second folder, which belongs to the test, so the list holds
    // built-in Bibles only.
    auto scanned = scan_installed_bibles(data, tmp / "bibles");
    *dbs.bible_handles.write().value() = std::move(scanned.handles);
    *dbs.bible_list.write().value() = std::move(scanned.list);
    **dbs.crossrefs_db.lock() = sqlite::CachedConnection(open_bible_readonly(data / "crossrefs.sqlite").value());
#endif
  }
};

// The verse as the SWORD tools print it from the module the Bible was built from.
std::string diatheke_plain(const std::string& module, const std::string& key) {
  // The single quotes keep a key with a space, such as John 3:16, together as one shell argument.
  std::string command = "diatheke -b " + module + " -f plain -k '" + key + "' 2>/dev/null";
  // The shell starts even when diatheke is not installed, so that case gives empty output and ends
  // at the check for the two markers, not at the null test.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return {};
  std::string out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe.get())) out.append(buf, n);
  // "John 3:16: {text}\n({module})\n"
  auto start = out.find(key + ": ");
  // Searching from the end finds the closing module line even if the verse text holds line breaks.
  auto end = out.rfind("\n(" + module + ")");
  if (start == std::string::npos || end == std::string::npos) return {};
  // Skips the key and the ": " after it, 9 + 2 = 11 characters for John 3:16.
  start += key.size() + 2;
  return out.substr(start, end - start);
}

TEST_F(BundledBibles, AreListedAndBuiltIn) {
  auto list = call("bible_versions").value();
  ASSERT_EQ(list.size(), 2u) << list.dump();
  for (const auto& v : list) {
    EXPECT_FALSE(v["removable"].get<bool>());
    EXPECT_EQ(v["lang"], "en");
  }
  EXPECT_EQ(list[0]["id"], "kjv");
  EXPECT_EQ(list[1]["id"], "web");
}

TEST_F(BundledBibles, John316ReadsAsTheModuleGivesIt) {
  std::string expected = clean_verse_text(diatheke_plain("engKJV2006eb", "John 3:16"));
  ASSERT_FALSE(expected.empty()) << "diatheke gave nothing";
  // Two translations give one row with a text and a reference for each, in the order asked, so
  // texts[0] is the kjv text to compare with the module's.
  auto verses = bible_passage(dbs, {"kjv", "web"}, "JHN", 3, 16, std::nullopt).value();
  ASSERT_EQ(verses.size(), 1u);
  EXPECT_EQ(verses[0].verse.texts[0], expected);
  EXPECT_EQ(verses[0].verse.texts[0].substr(0, 26), "For God so loved the world");
  EXPECT_EQ(verses[0].refs, (std::vector<std::string>{"John 3:16", "John 3:16"}));
}

TEST_F(BundledBibles, AnswerEveryReadingCommand) {
  EXPECT_EQ(call("bible_books", {{"translation", "kjv"}}).value().size(), 66u);
  // Psalm 119 has 176 verses, and asking for two translations does not double the rows.
  EXPECT_EQ(call("bible_chapter", {{"translations", {"kjv", "web"}}, {"book", "PSA"}, {"chapter", 119}}).value().size(),
            176u);
  EXPECT_EQ(call("parse_reference", {{"translation", "web"}, {"input", "1 Cor 13:4-7"}}).value().dump(),
            R"({"book":"1CO","chapter":13,"verse":4,"verse_end":7})");

  auto refs = call("cross_refs", {{"translation", "kjv"}, {"reference", "JHN.3.16"}}).value();
  ASSERT_FALSE(refs.empty());
  EXPECT_LE(refs.size(), 30u);
  for (std::size_t i = 1; i < refs.size(); ++i) EXPECT_GE(refs[i - 1]["votes"], refs[i]["votes"]);

  auto hits = call("search_bible", {{"translation", "kjv"}, {"query", "only begotten son"}}).value();
  bool found = false;
  for (const auto& h : hits) found = found || h["label"] == "John 3:16";
  EXPECT_TRUE(found) << hits.dump();
  // A word this common occurs in far more than 100 verses, so exactly 100 hits shows the cap on
  // results.
  EXPECT_EQ(call("search_bible", {{"translation", "web"}, {"query", "the"}}).value().size(), 100u);
}

}  // namespace
}  // namespace vl::bible
