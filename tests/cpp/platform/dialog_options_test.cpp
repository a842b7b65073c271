#include "platform/pure/dialog_options.h"

#include <gtest/gtest.h>

namespace vl {
namespace {

TEST(DialogOptions, ReadsThePageOptions) {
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

  auto empty = read_dialog_options(Json(nullptr));
  ASSERT_TRUE(empty.has_value());
  EXPECT_FALSE(empty->multiple);
  EXPECT_TRUE(empty->filters.empty());
}

TEST(DialogOptions, RefusesMalformedOptions) {
  for (const char* bad : {R"("x")", R"({"multiple":"yes"})", R"({"filters":{}})", R"({"filters":[{"name":"V"}]})",
                          R"({"filters":[{"name":"V","extensions":[1]}]})"})
    EXPECT_FALSE(read_dialog_options(Json::parse(bad)).has_value()) << bad;
}

TEST(DialogOptions, FilterPatternsIgnoreLetterCase) {
  EXPECT_EQ(filter_pattern("mp4"), "*.[mM][pP]4");
  EXPECT_EQ(filter_pattern(".JPG"), "*.[jJ][pP][gG]");
  EXPECT_EQ(filter_pattern("*"), "*");
  EXPECT_EQ(filter_pattern("a*[b]"), "*.[aA]??[bB]?");
}

}  // namespace
}  // namespace vl
