#include <gtest/gtest.h>

#include "core/text.h"

namespace vl::text {
namespace {

TEST(Text, TrimRemovesUnicodeWhiteSpaceOnly) {
  EXPECT_EQ(trim("  a b \t\n"), "a b");
  EXPECT_EQ(trim("\u00A0\u3000x\u2003"), "x");      // no-break, ideographic and em spaces
  EXPECT_EQ(trim("\u200Bx\u200B"), "\u200Bx\u200B");  // zero-width space is not White_Space
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(trim_end("x \n y  \n"), "x \n y");
  EXPECT_TRUE(is_blank(" \u00A0\n"));
  EXPECT_FALSE(is_blank(" . "));
}

TEST(Text, NfcComposesAndRepairsInvalidBytes) {
  EXPECT_EQ(nfc("e\u0301"), "\u00E9");
  EXPECT_EQ(nfc("\u0D46\u0D3E"), "\u0D4A");  // Malayalam two-part vowel sign
  EXPECT_EQ(nfc("plain"), "plain");
  EXPECT_EQ(nfc("a\xFF" "b"), "a\uFFFD" "b");
  EXPECT_EQ(clean("  Cafe\u0301 "), "Caf\u00E9");
}

TEST(Text, LineEndsAndCase) {
  EXPECT_EQ(crlf_to_lf("a\r\nb\rc\n\r\n"), "a\nb\rc\n\n");
  EXPECT_EQ(crlf_to_lf("a\r\r\nb"), "a\r\nb");
  EXPECT_EQ(ascii_lower("EN-Us"), "en-us");
  EXPECT_EQ(ascii_lower("\u00C9"), "\u00C9");
  EXPECT_EQ(lower("\u00C9A"), "\u00E9a");
  EXPECT_EQ(upper("stra\u00DFe_1"), "STRASSE_1");  // full mapping: one letter becomes two
  EXPECT_EQ(lower_each("\u0130"), "i\u0307");       // dotted capital I: two characters
  EXPECT_EQ(lower_each("\u039F\u03A3"), "\u03BF\u03C3");  // no final-sigma context
  EXPECT_EQ(lower("\u039F\u03A3"), "\u03BF\u03C2");
}

TEST(Text, Utf8Validity) {
  EXPECT_TRUE(is_utf8("kjv_1611 \u0D2E"));
  EXPECT_FALSE(is_utf8("a\xFF"));
  EXPECT_FALSE(is_utf8("\xC3"));          // cut short
  EXPECT_FALSE(is_utf8("\xED\xA0\x80"));  // a surrogate
}

// A quote is cut between characters, never inside one, and says it was cut.
TEST(Text, ExcerptsCutBetweenCharacters) {
  EXPECT_EQ(excerpt("short"), "short");
  EXPECT_EQ(excerpt(std::string(100, 'x')), std::string(100, 'x'));
  EXPECT_EQ(excerpt(std::string(101, 'x')), std::string(100, 'x') + "\u2026");
  std::string malayalam;
  for (int i = 0; i < 200; ++i) malayalam += "\u0D2E";
  std::string cut = excerpt(malayalam, 3);
  EXPECT_EQ(cut, "\u0D2E\u0D2E\u0D2E\u2026");
  EXPECT_TRUE(is_utf8(excerpt(malayalam)));
  EXPECT_EQ(excerpt("ab\xFF\xFF" "cd", 3), "ab\xFF\u2026");  // a stray byte counts as one
}

}  // namespace
}  // namespace vl::text
