/*
 * Checks the reading side of the Bible code: first the plain functions for verse text, verse
 * numbers, names and merging, then the calls that read chapters, passages and book lists from
 * installed versions. Rows read from the versions are merged by verse number into one entry with a
 * text per version; a passage adds a range and references. The fixture's versions differ by gaps,
 * a sub-verse row and a missing book, which the merge and the references have to cope with.
 */
#include <gtest/gtest.h>

#include "bible/books.h"
#include "bible/passages.h"
#include "bible_env.h"
#include "support/files.h"

namespace vl::bible {
namespace {

using testing::BibleEnv;
using testing::english_bible;
using testing::FixtureBible;

TEST(VerseText, CleaningDropsPilcrowsAndCollapsesWhiteSpace) {
  struct Case { const char* in; const char* out; };
  // The pilcrow goes without leaving a space, so two letters with just a pilcrow between them
  // join. Unicode spaces such as U+00A0 and U+3000 count as white space like tabs do.
  for (auto c : {Case{"\u00B6In the  beginning\n", "In the beginning"},
                 Case{"a \t\u00B6\t  b", "a b"},
                 Case{"a\u00B6b", "ab"},
                 Case{"\u00A0x\u2003y\u3000", "x y"},
                 Case{"  \u00B6 ", ""},
                 Case{"\u0D2E\u0D32 \u200Dx", "\u0D2E\u0D32 \u200Dx"}}) {  // ZWJ is no white space
    EXPECT_EQ(clean_verse_text(c.in), c.out) << c.in;
  }
}

TEST(VerseText, VerseNumbersComeFromTheLastPieceOfTheId) {
  struct Case { const char* id; std::int64_t num; };
  // The part after the last dot must be a whole number, with an optional sign; without a dot the
  // entire id is read. Trailing letters, a leading space or a value one beyond the 64-bit range
  // give 0, while the smallest 64-bit value still fits.
  for (auto c : {Case{"JHN.3.16", 16}, Case{"JHN.3.16a", 0}, Case{"JHN.3.", 0}, Case{"42", 42}, Case{"x", 0},
                 Case{"JHN.3.+7", 7}, Case{"JHN.3.-2", -2}, Case{"JHN.3.-", 0}, Case{"JHN.3.007", 7},
                 Case{"A.9223372036854775807", 9223372036854775807}, Case{"A.9223372036854775808", 0},
                 Case{"A.-9223372036854775808", INT64_MIN}, Case{"A. 5", 0}}) {
    EXPECT_EQ(verse_number(c.id), c.num) << c.id;
  }
}

TEST(VerseText, MalayalamNames) {
  EXPECT_EQ(malayalam_book_name("PSA"), "സങ്കീർത്തനങ്ങൾ");
  EXPECT_EQ(malayalam_book_name("1JN"), "1 യോഹന്നാൻ");
  // Codes match by case, and a book outside the table gives nothing, so callers must have another
  // name ready.
  EXPECT_EQ(malayalam_book_name("jhn"), std::nullopt);
  EXPECT_EQ(malayalam_book_name("TOB"), std::nullopt);
}

TEST(VerseText, MergeTakesIdsFromTheFirstVersionAndOrdersByNumber) {
  // Number 0 sorts X.1.2b to the front, followed by 1, 2 and 3. X.1.1 occurs twice in this version
  // and the later text wins. Verse 3 is missing here, so this version gets an empty text for it.
  std::vector<ChapterRow> a = {{"X.1.2", 2, "a2"}, {"X.1.1", 1, "a1"}, {"X.1.2b", 0, "a0"}, {"X.1.1", 1, "a1 again"}};
  std::vector<ChapterRow> b = {{"Y.1.1", 1, "b1"}, {"Y.1.3", 3, "b3"}};
  auto merged = merge_verses({a, b});
  ASSERT_EQ(merged.size(), 4u);
  EXPECT_EQ(merged[0].num, 0);
  EXPECT_EQ(merged[1].id, "X.1.1");
  EXPECT_EQ(merged[1].texts, (std::vector<std::string>{"a1 again", "b1"}));
  EXPECT_EQ(merged[3].id, "Y.1.3");
  EXPECT_EQ(merged[3].texts, (std::vector<std::string>{"", "b3"}));
  EXPECT_TRUE(merge_verses({}).empty());
}

class Passages : public BibleEnv {
 protected:
  void SetUp() override {
    install("en", english_bible("English", "en"));
    FixtureBible gaps = english_bible("Gaps", "gp");
    // John 3 without verse 16, with an extra verse 21 and a sub-verse row.
    std::erase_if(gaps.verses, [](const auto& v) { return v.id == "JHN.3.16"; });
    gaps.verse("JHN.3.21", "JHN", 3, "gp only");
    // The last piece "4a" is no number, so this row counts as verse 0 and comes before verse 1.
    gaps.verse("JHN.3.4a", "JHN", 3, "\u00B6 part  of four ");
    gaps.verse("JHN.3.5", "JHN", 3, std::nullopt);
    install("gaps", gaps);
    FixtureBible ml = english_bible("Malayalam", "ml");
    ml.language = "Malayalam";
    // Its verses stay, so John can still be read here but has no name.
    ml.books.erase(ml.books.begin() + 2);  // this one has no John in its books table
    ml.book("TOB", "Tobit", 14);
    install("mal", ml);
  }
};

TEST_F(Passages, ChapterInThreeVersionsSideBySide) {
  // "gaps" goes first, so verse 16, which it lacks, has to take its id from "en". Since verse 0
  // heads the list, index and verse number agree below.
  auto verses = bible_chapter(dbs, {"gaps", "en", "mal"}, "JHN", 3).value();
  ASSERT_EQ(verses.size(), 22u);  // 0 (the sub-verse row), 1..20, 21
  EXPECT_EQ(verses[0].num, 0);
  EXPECT_EQ(verses[0].texts, (std::vector<std::string>{"part of four", "", ""}));
  const auto& v16 = verses[16];
  EXPECT_EQ(v16.num, 16);
  EXPECT_EQ(v16.id, "JHN.3.16");  // from the first version that has it
  EXPECT_EQ(v16.texts, (std::vector<std::string>{"", "en JHN 3:16", "ml JHN 3:16"}));
  EXPECT_EQ(verses[5].texts[0], "");  // a NULL text reads as empty
  EXPECT_EQ(verses[21].id, "JHN.3.21");
  EXPECT_EQ(verses[21].texts, (std::vector<std::string>{"gp only", "", ""}));

  EXPECT_EQ(bible_chapter(dbs, {"en", "en"}, "JHN", 3).value()[1].texts.size(), 2u);  // repeats are fine here
  EXPECT_TRUE(bible_chapter(dbs, {}, "JHN", 3).value().empty());
  EXPECT_TRUE(bible_chapter(dbs, {"en"}, "JHN", 99).value().empty());
  // Of two unknown ids, the one earlier in the list is reported.
  EXPECT_EQ(bible_chapter(dbs, {"en", "nope", "zzz"}, "JHN", 3).error(), "unknown translation: nope");
}

TEST_F(Passages, PassageRanges) {
  struct Case {
    std::optional<std::int64_t> start, end;
    std::vector<std::int64_t> nums;
  };
  auto all = [] {
    std::vector<std::int64_t> n;
    for (int i = 1; i <= 20; ++i) n.push_back(i);
    return n;
  }();
  // A start alone means one verse, and no start means the whole chapter. Both ends are included, a
  // range running backwards is empty, and one past the chapter's end stops at verse 20.
  const Case cases[] = {
      {16, std::nullopt, {16}},
      {16, 18, {16, 17, 18}},
      {std::nullopt, std::nullopt, all},
      {std::nullopt, 3, all},  // an end without a start is ignored
      {18, 16, {}},
      {19, 99, {19, 20}},
  };
  for (const auto& c : cases) {
    auto verses = bible_passage(dbs, {"en"}, "JHN", 3, c.start, c.end).value();
    std::vector<std::int64_t> nums;
    for (const auto& v : verses) nums.push_back(v.verse.num);
    EXPECT_EQ(nums, c.nums) << c.start.value_or(-1) << "-" << c.end.value_or(-1);
  }
  // The sub-verse row counts as verse 0: only a start at or below 0 shows it.
  EXPECT_EQ(bible_passage(dbs, {"gaps"}, "JHN", 3, std::nullopt, std::nullopt).value().front().verse.num, 1);
  EXPECT_EQ(bible_passage(dbs, {"gaps"}, "JHN", 3, 0, 1).value().front().verse.num, 0);
}

TEST_F(Passages, PassageReferencesUseEachVersionsBookNames) {
  auto verses = bible_passage(dbs, {"en", "mal", "gaps"}, "JHN", 3, 16, 17).value();
  ASSERT_EQ(verses.size(), 2u);
  // The Malayalam version lacks John in its books: its reference shows the code.
  EXPECT_EQ(verses[0].refs, (std::vector<std::string>{"John 3:16", "JHN 3:16", "John 3:16"}));
  // "gaps" has no verse 16: its text is empty, yet its reference is still given, because that
  // needs just the book name and the numbers.
  EXPECT_EQ(verses[0].verse.texts, (std::vector<std::string>{"en JHN 3:16", "ml JHN 3:16", ""}));

  auto psalm = bible_passage(dbs, {"mal", "en"}, "PSA", 23, 1, 1).value();
  EXPECT_EQ(psalm[0].refs, (std::vector<std::string>{"സങ്കീർത്തനങ്ങൾ 23:1", "Psalms 23:1"}));
}

TEST_F(Passages, PassageRefusesARepeatedVersionBeforeLocking) {
  auto held = open_bible(dbs, "en").value();
  auto lock = held->db.lock().value();  // would deadlock if the check came after locking
  EXPECT_EQ(bible_passage(dbs, {"gaps", "en", "en"}, "JHN", 3, 1, 2).error(), "Choose two different Bible versions.");
  // "en" is still locked here, so the unknown id too must be found before a database is locked.
  EXPECT_EQ(bible_passage(dbs, {"en", "nope"}, "JHN", 3, 1, 2).error(), "unknown translation: nope");
}

// Three versions side by side is what the views show; a longer list is refused
// before any version is looked up, however long it is.
TEST_F(Passages, MoreThanThreeVersionsAreRefusedBeforeAnyIsRead) {
  for (std::size_t n : {4u, 20000u}) {
    std::vector<std::string> ids(n, "en");
    // The list also has repeats and an unknown id, so getting the message about the number shows
    // that this check comes first.
    ids.back() = "nope";
    EXPECT_EQ(bible_chapter(dbs, ids, "JHN", 3).error(), "Choose at most three Bible versions.") << n;
    EXPECT_EQ(bible_passage(dbs, ids, "JHN", 3, 1, 2).error(), "Choose at most three Bible versions.") << n;
  }
  EXPECT_EQ(bible_chapter(dbs, {"en", "en", "gaps"}, "JHN", 3).value()[1].texts.size(), 3u);
  EXPECT_EQ(bible_passage(dbs, {"en", "mal", "gaps"}, "JHN", 3, 1, 2).value().size(), 2u);
}

TEST_F(Passages, BooksUseMalayalamNamesWhereTheTableHasThem) {
  auto ml = bible_books(dbs, "mal").value();
  ASSERT_EQ(ml.size(), 4u);
  EXPECT_EQ(ml[0].name, "ഉല്പത്തി");
  EXPECT_EQ(ml[3].usfm, "TOB");
  EXPECT_EQ(ml[3].name, "Tobit");  // not in the table: keeps its own name
  auto en = call("bible_books", {{"translation", "en"}}).value();
  EXPECT_EQ(en[2].dump(), R"({"usfm":"JHN","name":"John","chapters":21})");
}

TEST_F(Passages, DatabaseErrorsAreReturnedWhole) {
  FixtureBible broken = english_bible("Broken");
  write_bible(dbs.bibles_dir / "broken.sqlite", broken, "UPDATE books SET short_name=NULL WHERE usfm='PSA'");
  ASSERT_TRUE(register_bible(dbs, read_bible_file(dbs.bibles_dir / "broken.sqlite", true).value()));
  auto r = bible_books(dbs, "broken");
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message.find("Invalid column type Null"), std::string::npos) << r.error();
  // John is asked for and the broken row is Psalms, so one bad row in the books table fails a
  // passage from another book.
  EXPECT_FALSE(bible_passage(dbs, {"en", "broken"}, "JHN", 3, 1, 1));
  EXPECT_TRUE(bible_chapter(dbs, {"en", "broken"}, "JHN", 3));  // the chapter reads no book names

  // Through the command: the database's error is logged, the program's own messages are not.
  std::string message = call("bible_books", {{"translation", "broken"}}).error().message;
  EXPECT_FALSE(call("bible_books", {{"translation", "not-installed-here"}}));
  std::string log = vl::testing::read_file(log_file_path(vl::testing::shared_log_folder()));
  EXPECT_NE(log.find(" ERROR " + message), std::string::npos) << log;
  EXPECT_EQ(log.find("not-installed-here"), std::string::npos) << log;
}

TEST_F(Passages, CommandsReadTheirArguments) {
  // An end of null counts as no end, so verse 16 alone comes back.
  auto passage = call("bible_passage", {{"translations", {"en", "gaps"}}, {"book", "JHN"}, {"chapter", 3},
                                        {"verseStart", 16}, {"verseEnd", nullptr}})
                     .value();
  ASSERT_EQ(passage.size(), 1u);
  EXPECT_EQ(passage[0].dump(),
            R"({"id":"JHN.3.16","num":16,"texts":["en JHN 3:16",""],"refs":["John 3:16","John 3:16"]})");
  auto chapter = call("bible_chapter", {{"translations", {"en"}}, {"book", "PSA"}, {"chapter", 23}}).value();
  EXPECT_EQ(chapter[0].dump(), R"({"id":"PSA.23.1","num":1,"texts":["en PSA 23:1"]})");
  // A fraction, a string instead of a list and a missing argument are refused with an error, not
  // turned into something usable.
  EXPECT_FALSE(call("bible_chapter", {{"translations", {"en"}}, {"book", "PSA"}, {"chapter", 1.5}}));
  EXPECT_FALSE(call("bible_chapter", {{"translations", "en"}, {"book", "PSA"}, {"chapter", 1}}));
  EXPECT_FALSE(call("bible_books", Json::object()));
}

}  // namespace
}  // namespace vl::bible
