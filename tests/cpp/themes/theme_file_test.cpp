/*
 * Checks the outer parts of a theme file as plain strings: which paths are accepted, the prefix
 * that comes before the header, and the JSON header itself. Headers are either written from a
 * Header and read back, or joined from small text constants so that a table row can break one
 * thing at a time. The reader is judged here on form alone; whether a format or version is one the
 * app can import is decided later, by the import.
 */
#include "themes/theme_file.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "theme_fixtures.h"
#include "themes/theme_json.h"

namespace vl::themes {
namespace {

// The name needs something before the extension: "..vltheme" has the stem "." and passes, while
// ".vltheme" has none and is refused. The two paths with a NUL are built with an explicit length
// (19 and 23 bytes), because a plain literal would end at the NUL and test a different path.
TEST(ThemePath, AbsolutePathsWithTheExtensionInAnyCase) {
  struct Case {
    std::string path;
    bool accepted;
  };
  const Case cases[] = {
      {"/home/op/Evening.vltheme", true},
      {"/home/op/Evening.VLTheme", true},
      {"/home/op/..vltheme", true},
      {"/home/op/a.b.vltheme", true},
      {"/home/op/Morgen.VLTHEMe", true},
      {"Evening.vltheme", false},
      {"./Evening.vltheme", false},
      {"/home/op/.vltheme", false},
      {"/home/op/Evening.vltheme.bak", false},
      {"/home/op/Evening.vlthem", false},
      {"/home/op/Evening", false},
      {"/home/op/Evening.vltheme/", false},
      {"", false},
      {std::string("/home/op/x\0.vltheme", 19), false},
      {std::string("/home/op/x.vltheme\0.txt", 23), false},
      {"/home/op/x.\xFFvltheme", false},
  };
  for (const auto& c : cases) {
    auto r = check_theme_path(c.path);
    EXPECT_EQ(r.has_value(), c.accepted) << c.path;
    if (r) {
      // The path comes back byte for byte, so an extension in capitals is not lowered on the way.
      EXPECT_EQ(*r, c.path);
    } else {
      EXPECT_EQ(r.error(), "Choose a .vltheme file.");
    }
  }
}

// In a file, a media id is a position in the header's pictures list, so both references here are 0
// and fit a list of one picture.
Theme theme_with_picture_refs() {
  return testing::theme_showing("image", 0, {testing::image_layer("p1", 0)});
}

TEST(ThemeFileHeader, IsCompactJsonInItsKeyOrderAndReadsBack) {
  // The name mixes a letter outside ASCII, which is written as it is, with quotes, which must be
  // escaped.
  Header header{.name = "Évening \"quoted\"", .theme = theme_with_picture_refs(), .pictures = {{"Sunrise", 5}}};
  std::string text = write_header(header);
  EXPECT_TRUE(text.starts_with(R"({"format":"vltheme","version":1,"name":"Évening \"quoted\"","theme":{)")) << text;
  EXPECT_TRUE(text.ends_with(R"(,"pictures":[{"name":"Sunrise","bytes":5}]})")) << text;
  // Parsing into ordered JSON and dumping it again gives the same text only if the writer added no
  // spaces and used the same number and string forms.
  EXPECT_EQ(OJson::parse(text).dump(), text) << "compact";
  // Equality also covers the format and version, which the test leaves at the defaults of Header.
  EXPECT_EQ(read_header(text).value(), header);
}

TEST(ThemeFileHeader, Prefix) {
  // Eight bytes of magic, then the header length in four bytes with the lowest first: 0x01020304
  // becomes 04 03 02 01.
  EXPECT_EQ(write_prefix(0x01020304), std::string("VLTHEME1\x04\x03\x02\x01", 12));
}

std::string header_with(const std::string& members) {
  return "{" + members + "}";
}
// The members are kept apart so that a row can leave one out, repeat it or move it.
const std::string kFormat = R"("format":"vltheme")";
const std::string kName = R"("name":"N")";
const std::string kTheme = R"("theme":{})";
const std::string kPictures = R"("pictures":[])";
// The version is spliced in as raw JSON, which lets a row pass 1.0, a quoted "1" or null as easily
// as a number.
std::string good_with_version(const std::string& version) {
  return header_with(kFormat + R"(,"version":)" + version + "," + kName + "," + kTheme + "," + kPictures);
}

// The version must be an integer that fits 32 unsigned bits: 4294967295 passes and 4294967296 does
// not, nor does 1.0. Picture sizes have the same edge at 64 bits. Key order is free, unknown keys
// are skipped and white space may surround the object, but repeated keys, a missing format, theme
// or pictures, and text after the object are refused.
TEST(ThemeFileHeader, WhatTheReaderAcceptsAndRefuses) {
  struct Case {
    std::string text;
    bool accepted;
  };
  // Balanced brackets, so only the depth is at fault. A reader that recursed once per level could
  // run out of stack here instead of returning an error.
  const std::string deep = std::string(200'000, '[') + std::string(200'000, ']');
  const Case cases[] = {
      {good_with_version("1"), true},
      {good_with_version("0"), true},
      {good_with_version("4294967295"), true},
      {" \t\r\n" + good_with_version("1") + "\n\n ", true},
      {header_with(kPictures + "," + kTheme + "," + kName + R"(,"version":1,)" + kFormat), true},
      {header_with(kFormat + R"(,"version":1,"extra":{"a":[1,2]},)" + kName + "," + kTheme + "," + kPictures), true},
      {header_with(kFormat + R"(,"version":1,)" + kName + "," + kTheme +
                   R"(,"pictures":[{"name":"a","bytes":18446744073709551615,"note":1}])"),
       true},
      {good_with_version("-1"), false},
      {good_with_version("1.5"), false},
      {good_with_version("1.0"), false},
      {good_with_version("1e0"), false},
      {good_with_version("4294967296"), false},
      {good_with_version("\"1\""), false},
      {good_with_version("null"), false},
      {good_with_version("1") + "x", false},
      {"\xEF\xBB\xBF" + good_with_version("1"), false},
      {good_with_version("1") + good_with_version("1"), false},
      {header_with(kFormat + R"(,"version":1,)" + kName + "," + kTheme), false},
      {header_with(kFormat + R"(,"version":1,)" + kName + "," + kPictures), false},
      {header_with(R"("version":1,)" + kName + "," + kTheme + "," + kPictures), false},
      {header_with(kFormat + R"(,"version":1,"name":null,)" + kTheme + "," + kPictures), false},
      {header_with(kFormat + "," + kFormat + R"(,"version":1,)" + kName + "," + kTheme + "," + kPictures), false},
      {header_with(kFormat + R"(,"version":1,)" + kName + R"(,"theme":{"font":"a","font":"b"},)" + kPictures), false},
      {header_with(kFormat + R"(,"version":1,)" + kName + R"(,"theme":{"weight":"bold"},)" + kPictures), false},
      {header_with(kFormat + R"(,"version":1,)" + kName + R"(,"theme":[],)" + kPictures), false},
      {header_with(kFormat + R"(,"version":1,)" + kName + "," + kTheme + R"(,"pictures":{})"), false},
      {header_with(kFormat + R"(,"version":1,)" + kName + "," + kTheme + R"(,"pictures":[{"name":"a"}])"), false},
      {header_with(kFormat + R"(,"version":1,)" + kName + "," + kTheme + R"(,"pictures":[{"bytes":1}])"), false},
      {header_with(kFormat + R"(,"version":1,)" + kName + "," + kTheme +
                   R"(,"pictures":[{"name":"a","bytes":-1}])"),
       false},
      {header_with(kFormat + R"(,"version":1,)" + kName + "," + kTheme +
                   R"(,"pictures":[{"name":"a","bytes":18446744073709551616}])"),
       false},
      {header_with(kFormat + R"(,"version":1,)" + kName + "," + kTheme +
                   R"(,"pictures":[{"name":"a","bytes":1,"bytes":2}])"),
       false},
      {header_with(kFormat + R"(,"version":1,"name":"\xC3",)" + kTheme + "," + kPictures), false},
      {header_with(kFormat + R"(,"version":1,)" + kName + R"(,"theme":{"x":)" + deep + "}," + kPictures), false},
      {"[]", false},
      {"", false},
  };
  for (const auto& c : cases) {
    auto r = read_header(c.text);
    // The text is cut to 200 characters because the deeply nested row is over 400,000 long.
    EXPECT_EQ(r.has_value(), c.accepted) << c.text.substr(0, 200) << (r ? "" : " -> " + r.error().message);
  }
}

// The reader hands the format on without comparing it, so a caller must check it; the import
// refuses this same spelling.
TEST(ThemeFileHeader, AFormatInCapitalsIsReadButIsNotTheFormat) {
  auto r = read_header(header_with(R"("format":"VLTHEME","version":1,)" + kName + "," + kTheme + "," + kPictures));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->format, "VLTHEME");
}

}  // namespace
}  // namespace vl::themes
