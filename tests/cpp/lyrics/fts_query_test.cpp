#include "lyrics/fts_query.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unicode/uchar.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "core/sqlite.h"
#include "core/text.h"

namespace vl::lyrics {
namespace {

TEST(FtsQuery, QuotesEveryWord) {
  struct Case { std::string in; std::optional<std::string> out; };
  const Case cases[] = {
      {"amazing gr", R"("amazing" "gr"*)"},
      {"  grace  ", R"("grace"*)"},
      {R"(say "hi")", R"("say" """hi"""*)"},
      {"a\tb", R"("a" "b"*)"},
      {"", std::nullopt},
      {" \t\r\n\u00a0\u3000\u2028", std::nullopt},
      {"a\u2003b\u0085c", R"("a" "b" "c"*)"},
      {"NOT grace OR", R"("NOT" "grace" "OR"*)"},
      {"(a) title:x", R"q("(a)" "title:x"*)q"},
      {"x*", R"("x*"*)"},
      {"Cafe\u0301", "\"Caf\u00e9\"*"},
  };
  for (const auto& c : cases) EXPECT_EQ(fts_query(c.in), c.out) << c.in;
}

// A NUL would end FTS5's reading of the expression ("unterminated string"); control
// characters separate words for the tokenizer, so they become spaces in the phrase.
TEST(FtsQuery, ControlCharactersBecomeSpacesInsideTheirWord) {
  using namespace std::string_literals;
  struct Case { std::string in; std::string out; };
  const Case cases[] = {
      {"grace\0x"s, R"("grace x"*)"},
      {"a\x01" "b c"s, R"("a b" "c"*)"},
      {"\0"s, R"(" "*)"},
      {"x\x7f\u0080y\u009f"s, R"("x  y "*)"},
      {"a\tb\u0085c"s, R"("a" "b" "c"*)"},  // white space still cuts
  };
  for (const auto& c : cases) EXPECT_EQ(fts_query(c.in), c.out) << c.in;
}

// Whatever is pasted, the expression holds at most the first words of the first
// characters: a search of 300,000 words costs what a search of a few costs.
TEST(FtsQuery, ReadsABoundedPartOfTheTypedText) {
  std::string many;
  for (int i = 0; i < 300000; ++i) many += "w" + std::to_string(i) + " ";
  std::string expected;
  for (std::size_t i = 0; i < kMaxQueryWords; ++i)
    expected += (i ? " \"w" : "\"w") + std::to_string(i) + "\"";
  EXPECT_EQ(fts_query(many), expected + "*");
  EXPECT_EQ(query_words(many).size(), kMaxQueryWords);

  // One long word: only its first characters, counted as characters, not bytes.
  std::string malayalam;
  for (std::size_t i = 0; i < 3 * kMaxQueryChars; ++i) malayalam += "\u0d2e";
  auto words = query_words(malayalam);
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(text::to_chars(words[0]).size(), kMaxQueryChars);
  // Leading white space counts, as it does in the search box.
  EXPECT_TRUE(query_words(std::string(kMaxQueryChars, ' ') + "late").empty());
}

// The search box takes no more characters than a search reads.
TEST(FtsQuery, TheSearchBoxTakesTheCharactersASearchReads) {
  std::ifstream page(std::string(VL_SOURCE_DIR) + "/web/index.html");
  std::string html((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
  std::smatch box;
  ASSERT_TRUE(std::regex_search(html, box, std::regex(R"(<input[^>]*id="search"[^>]*>)")));
  std::smatch length;
  const std::string tag = box.str();
  ASSERT_TRUE(std::regex_search(tag, length, std::regex(R"re(maxlength="(\d+)")re")));
  EXPECT_EQ(std::stoul(length[1].str()), kMaxQueryChars);
}

TEST(IndicTokenChars, IsTheFixedListOfCombiningMarks) {
  EXPECT_EQ(INDIC_TOKEN_CHARS.size(), 672u);
  std::u32string chars = text::to_chars(INDIC_TOKEN_CHARS);
  ASSERT_EQ(chars.size(), 224u);
  EXPECT_TRUE(std::is_sorted(chars.begin(), chars.end()));
  EXPECT_EQ(std::set<char32_t>(chars.begin(), chars.end()).size(), 224u);
  EXPECT_EQ(INDIC_TOKEN_CHARS.find('\''), std::string_view::npos);
  EXPECT_EQ(INDIC_TOKEN_CHARS.find('"'), std::string_view::npos);
  EXPECT_EQ(chars[222], U'\u200C');
  EXPECT_EQ(chars[223], U'\u200D');
  // Within U+0900..U+0DFF: the marks the installed Unicode data knows, less the two
  // added after 13.0.
  std::set<char32_t> listed(chars.begin(), chars.end());
  for (char32_t c = 0x0900; c <= 0x0DFF; ++c) {
    int8_t cat = u_charType(static_cast<UChar32>(c));
    bool mark = cat == U_NON_SPACING_MARK || cat == U_COMBINING_SPACING_MARK;
    if (c == 0x0C3C || c == 0x0CF3) mark = false;
    EXPECT_EQ(listed.count(c) == 1, mark) << std::hex << static_cast<unsigned>(c);
  }
}

// Typed syntax never reaches FTS5 as syntax: every query is a valid expression.
TEST(FtsQuery, AnyTypedTextIsAValidMatch) {
  auto db = sqlite::Connection::open(":memory:").value();
  ASSERT_TRUE(db.exec("CREATE VIRTUAL TABLE t USING fts5(x); INSERT INTO t VALUES ('a \"quoted\" b (c) NEAR d');"));
  for (std::string typed : std::initializer_list<std::string>{"\"", "\"\"", "(", ")", "a OR", "NOT", "NEAR(a b)", "x:y", "^a", "a + b", "*", "-a",
                            "quoted\"", "(c)", "AND AND", "{x}", "'", std::string("a\0b", 3),
                            std::string("\0\"\0", 3), "\x01*\x02"}) {
    auto q = fts_query(typed);
    ASSERT_TRUE(q) << typed;
    auto st = db.prepare("SELECT count(*) FROM t WHERE t MATCH ?").value();
    st.bind(1, *q);
    auto row = st.step();
    EXPECT_TRUE(row) << typed << " -> " << *q << ": " << row.error();
  }
  auto count = [&](std::string typed) {
    auto st = db.prepare("SELECT count(*) FROM t WHERE t MATCH ?").value();
    st.bind(1, *fts_query(typed));
    EXPECT_TRUE(st.step().value_or(false));
    return st.get_int(0);
  };
  EXPECT_EQ(count("\"quoted\""), 1);
  EXPECT_EQ(count("(c) NEAR"), 1);
  EXPECT_EQ(count("a OR zzz"), 0);  // OR is a word here, and "zzz" is missing
}

}  // namespace
}  // namespace vl::lyrics
