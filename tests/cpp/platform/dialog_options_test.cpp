/*
 * Checks the helpers behind the file dialogs, none of which opens a dialog here.
 * read_dialog_options turns the page's JSON into a typed structure or an error, filter_pattern
 * turns an extension into a glob pattern, and with_extension completes a chosen path.
 */
#include "platform/pure/dialog_options.h"

#include <gtest/gtest.h>

namespace vl {
namespace {

TEST(DialogOptions, ReadsThePageOptions) {
  // The unknown key "other" is ignored, and directory, which is not given, stays false.
  auto o = read_dialog_options(Json::parse(R"({"title":"Import","defaultPath":"/home/a","multiple":true,
      "filters":[{"name":"Video","extensions":["mp4","webm"]},{"name":"All","extensions":["*"]}],"other":1})"));
  ASSERT_TRUE(o.has_value()) << o.error();
  EXPECT_EQ(o->title, "Import");
  EXPECT_EQ(o->default_path, "/home/a");
  EXPECT_TRUE(o->multiple);
  EXPECT_FALSE(o->directory);
  ASSERT_EQ(o->filters.size(), 2u);
  EXPECT_EQ(o->filters[0].name, "Video");
  EXPECT_EQ(o->filters[0].extensions, (std::vector<std::string>{"mp4", "webm"}));

  // A JSON null counts as no options at all, not as a malformed value.
  auto empty = read_dialog_options(Json(nullptr));
  ASSERT_TRUE(empty.has_value());
  EXPECT_FALSE(empty->multiple);
  EXPECT_TRUE(empty->filters.empty());
}

TEST(DialogOptions, RefusesMalformedOptions) {
  // A value of the wrong type is an error and is not replaced by a default; this reaches down to
  // the elements of a filter's extension list.
  for (const char* bad : {R"("x")", R"({"multiple":"yes"})", R"({"filters":{}})", R"({"filters":[{"name":"V"}]})",
                          R"({"filters":[{"name":"V","extensions":[1]}]})"})
    EXPECT_FALSE(read_dialog_options(Json::parse(bad)).has_value()) << bad;
}

TEST(DialogOptions, FilterPatternsIgnoreLetterCase) {
  EXPECT_EQ(filter_pattern("mp4"), "*.[mM][pP]4");
  EXPECT_EQ(filter_pattern(".JPG"), "*.[jJ][pP][gG]");
  EXPECT_EQ(filter_pattern("*"), "*");
  // Characters that have a meaning in a glob become ?, which matches any one character, so they
  // cannot widen the pattern.
  EXPECT_EQ(filter_pattern("a*[b]"), "*.[aA]??[bB]?");
}

TEST(DialogOptions, AddsAMissingExtensionOnly) {
  struct Case {
    const char* chosen;
    const char* extension;
    const char* expected;  // nullptr: refused
  };
  // Only the last extension counts, and letter case is ignored. The chosen path must be absolute
  // and end in a file name, and the extension must be non-empty and free of slashes.
  for (const auto& c : std::initializer_list<Case>{
           {"/home/a/Sunday", "txt", "/home/a/Sunday.txt"},
           {"/home/a/Sunday.TXT", "txt", "/home/a/Sunday.TXT"},
           {"/home/a/notes.txt.bak", "txt", "/home/a/notes.txt.bak.txt"},
           {"/home/a/.txt", "txt", "/home/a/.txt"},
           {"/home/a/Sunday", "", nullptr},
           {"/home/a/Sunday", "t/x", nullptr},
           {"/home/a/Sunday", "../x", nullptr},
           {"Sunday", "txt", nullptr},
           {"/home/a/", "txt", nullptr},
       }) {
    auto got = with_extension(c.chosen, c.extension);
    if (!c.expected) {
      EXPECT_FALSE(got.has_value()) << c.chosen << " " << c.extension;
    } else {
      ASSERT_TRUE(got.has_value()) << got.error();
      EXPECT_EQ(got->string(), c.expected);
    }
  }
}

}  // namespace
}  // namespace vl
