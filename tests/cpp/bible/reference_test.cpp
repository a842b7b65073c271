/*
 * Checks how typed text becomes a book code, a chapter and an optional verse range. The parser
 * tests hand a book list built in memory straight to parse_reference_text, so they need no
 * database, and fold_book_name is checked by itself. The command tests install a small Bible file
 * first and then call parse_reference, which finds the books through the translation's id. Text
 * that is no reference gives an empty result, null in JSON, while an unknown translation or an
 * unreadable book table gives an error.
 */
#include <gtest/gtest.h>

#include "bible/reference.h"
#include "bible_env.h"

namespace vl::bible {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ParsedReference; moved into the unnamed namespace below it would not be found. An absent number
// prints as a dash, so John 3:16 without an end shows as "JHN 3:16--".
void PrintTo(const ParsedReference& r, std::ostream* os) {
  *os << r.book << " " << r.chapter << ":" << (r.verse ? std::to_string(*r.verse) : "-") << "-"
      << (r.verse_end ? std::to_string(*r.verse_end) : "-");
}

namespace {

using testing::BibleEnv;
using testing::FixtureBible;

// The books of a small English version, in canonical order.
std::vector<ReferenceBook> english_books() {
  // The last field is the chapter count, and it bounds what parses: John has 21 chapters, so "John
  // 22" is refused.
  return {
      {"GEN", "Genesis", "The First Book of Moses", 50},
      {"EXO", "Exodus", "", 40},
      {"PSA", "Psalms", "The Book of Psalms", 150},
      {"PRO", "Proverbs", "", 31},
      {"ISA", "Isaiah", "", 66},
      {"MAT", "Matthew", "The Gospel of Matthew", 28},
      {"JHN", "John", "The Gospel of John", 21},
      {"1CO", "1 Corinthians", "", 16},
      {"1JN", "1 John", "", 5},
      {"REV", "Revelation", "", 22},
  };
}

using R = ParsedReference;
constexpr std::nullopt_t none = std::nullopt;

TEST(ReferenceParser, TypedReferences) {
  struct Case {
    const char* input;
    std::optional<R> expected;
  };
  // Numbers are taken in order as chapter, verse and last verse, so "3:16-18" and "3 16 18" give
  // the same result. A book without a number means chapter 1.
  const Case cases[] = {
      {"John 3:16", R{"JHN", 3, 16, none}},
      {"John 3:16-18", R{"JHN", 3, 16, 18}},
      {"John 3.16\u201318", R{"JHN", 3, 16, 18}},
      {"John 3 16 18", R{"JHN", 3, 16, 18}},
      {"  john   3:16  ", R{"JHN", 3, 16, none}},
      {"Jn 3:16", R{"JHN", 3, 16, none}},  // abbreviation table
      {"PS 23", R{"PSA", 23, none, none}},  // folded before the table is consulted
      {"Ps", R{"PSA", 1, none, none}},
      {"Ge 1", R{"GEN", 1, none, none}},  // prefix of the code, pass 2
      {"The Gosp 5", R{"MAT", 5, none, none}},  // only long names start so: pass 3, first one
      {"1 John 4:8", R{"1JN", 4, 8, none}},
      {"1john 4", R{"1JN", 4, none, none}},
      {"1 Cor 13", R{"1CO", 13, none, none}},
      {"Gen.", R{"GEN", 1, none, none}},
      {"Rev 22:1-5:9", R{"REV", 22, 1, 5}},  // further numbers are ignored
      {"John 3:99", R{"JHN", 3, 99, none}},  // verses are not checked
      {"John 007:1", R{"JHN", 7, 1, none}},
      {"John 99999999999999999999 3:4", R{"JHN", 3, 4, none}},  // an overflowing run is skipped
      {"John 0:5", none},
      {"John 22", none},
      {"3:16", none},
      {"", none},
      {" \t ", none},
      {"Hezekiah 1", none},
      {"\u0D38\u0D19\u0D4D\u0D15\u0D40\u0D7C\u0D24\u0D4D\u0D24\u0D28\u0D19\u0D4D\u0D19\u0D7E 23", R{"PSA", 23, none, none}},
      {"\u0D2F\u0D4B\u0D39 3:16", R{"JHN", 3, 16, none}},  // prefix of the Malayalam name
      {"ex 20", R{"EXO", 20, none, none}},
      {"Mt 5:3", R{"MAT", 5, 3, none}},
  };
  auto books = english_books();
  for (const auto& c : cases) EXPECT_EQ(parse_reference_text(books, c.input), c.expected) << c.input;
}

// However long a pasted text, it is no reference past kMaxReferenceBytes.
TEST(ReferenceParser, ALongTextIsNoReference) {
  auto books = english_books();
  std::string typed = "John 3:16";
  // Pads with spaces to exactly the limit, which is still accepted. One more space is refused
  // although the words are the same, so padding counts towards the length.
  typed.resize(kMaxReferenceBytes, ' ');
  EXPECT_EQ(parse_reference_text(books, typed), (R{"JHN", 3, 16, none}));
  EXPECT_EQ(parse_reference_text(books, typed + " "), std::nullopt);
  EXPECT_EQ(parse_reference_text(books, "John " + std::string(4 << 20, '1')), std::nullopt);
}

TEST(ReferenceParser, AbbreviationNeedsItsBookInTheVersion) {
  // "jn" names John only through the table; a version without John finds no book
  // by that name (no code, short name or long name begins with it).
  std::vector<ReferenceBook> books = {{"GEN", "Genesis", "", 50}, {"JON", "Jonah", "", 4}};
  EXPECT_EQ(parse_reference_text(books, "Jn 1"), std::nullopt);
  // "jo" begins both the code JON and the name Jonah, so this is found without the abbreviation
  // table.
  EXPECT_EQ(parse_reference_text(books, "Jo 1"), (R{"JON", 1, none, none}));
}

TEST(ReferenceParser, FoldingRemovesSpacesAndStopsAndLowerCases) {
  EXPECT_EQ(fold_book_name(" 1 Jo.hn\u00A0"), "1john");
  // The letter E and the combining accent after it become the single character é, so both ways of
  // typing it compare equal.
  EXPECT_EQ(fold_book_name("E\u0301XODUS"), "\u00E9xodus");
  EXPECT_EQ(fold_book_name("\u0130sa"), "i\u0307sa");
}

class ReferenceCommand : public BibleEnv {};

TEST_F(ReferenceCommand, ParsesAgainstTheVersionsBooks) {
  FixtureBible b;
  b.book("GEN", "Genesis", 50).book("JHN", "John", 21, std::nullopt).book("1JN", "1 John", 5);
  b.chapter("JHN", 3, 3);
  install("en", b);
  EXPECT_EQ(call("parse_reference", {{"translation", "en"}, {"input", "John 3:16"}}).value().dump(),
            R"({"book":"JHN","chapter":3,"verse":16,"verse_end":null})");
  EXPECT_EQ(call("parse_reference", {{"translation", "en"}, {"input", "1 Jn 2:1-3"}}).value().dump(),
            R"({"book":"1JN","chapter":2,"verse":1,"verse_end":3})");
  // An unknown book is a successful call with a null result; the unknown translation below is an
  // error.
  EXPECT_TRUE(call("parse_reference", {{"translation", "en"}, {"input", "Nowhere 1"}}).value().is_null());
  EXPECT_EQ(call("parse_reference", {{"translation", "kjv"}, {"input", "John 1"}}).error(),
            "unknown translation: kjv");
}

TEST_F(ReferenceCommand, ABrokenBookTableIsAnErrorOnlyWhenABookIsTyped) {
  FixtureBible b;
  b.book("GEN", "Genesis", 50).chapter("GEN", 1, 2);
  // The extra statement runs on the finished file and leaves each book without a chapter count.
  // "3:16" names no book and still gives null, while "Gen 1" needs the table and fails.
  write_bible(dbs.bibles_dir / "bad.sqlite", b, "UPDATE books SET chapters=NULL");
  ASSERT_TRUE(register_bible(dbs, read_bible_file(dbs.bibles_dir / "bad.sqlite", true).value()));
  EXPECT_TRUE(call("parse_reference", {{"translation", "bad"}, {"input", "3:16"}}).value().is_null());
  EXPECT_FALSE(call("parse_reference", {{"translation", "bad"}, {"input", "Gen 1"}}));
}

}  // namespace
}  // namespace vl::bible
