#include "core/json_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace vl {
namespace {

// The same text as dump(), for every kind of value, escapes and broken UTF-8 included.
TEST(JsonText, WritesWhatDumpWrites) {
  using namespace std::string_literals;
  OJson nested = OJson::object();
  nested["z"] = OJson::array({1, -2, 3.5, nullptr, true, false});
  nested["a"] = OJson::object({{"deep", OJson::array({OJson::array(), OJson::object()})}});
  const OJson values[] = {
      nullptr, true, false, 0, -1, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::uint64_t>::max(),
      0.1, -2.5e-300, 1e100, std::numeric_limits<double>::infinity(), std::nan(""), "", "plain",
      "quote \" backslash \\ slash /", "\b\f\n\r\t\x01\x1f\x7f"s + "\0"s, "\u0d2e\u0d32\u0d2f\u0d3e\u0d33\u0d02 \U0001F600",
      "broken \xff\xfe end", "cut \xe0\xa4", "overlong \xc0\xaf", "surrogate \xed\xa0\x80", "too high \xf4\x90\x80\x80",
      OJson::array({"a", 1, OJson::object({{"k\"ey", "v\n"}})}), nested,
      OJson::binary({1, 2, 3}, 7),
  };
  for (const auto& v : values) EXPECT_EQ(json_text(v), v.dump(-1, ' ', false, OJson::error_handler_t::replace));
}

// Text written beforehand goes out as it is, also inside other values; a byte
// array of another kind stays one.
TEST(JsonText, CopiesTextWrittenBeforehand) {
  const char* texts[] = {"[]", R"([{"id":1,"title":"a \" b","lang":"en"}])", "\"\u00e9\""};
  for (const char* text : texts) {
    EXPECT_TRUE(is_json_text_value(json_text_value(text)));
    EXPECT_EQ(json_text(json_text_value(text)), text);
    EXPECT_EQ(json_text(OJson::array({1, json_text_value(text)})), std::string("[1,") + text + "]");
  }
  EXPECT_FALSE(is_json_text_value(OJson::binary({'[', ']'}, 7)));
  EXPECT_FALSE(is_json_text_value(OJson("[]")));
  std::string quoted;
  append_json_string(quoted, "a\"\n\xff");
  EXPECT_EQ(quoted, OJson("a\"\n\xff").dump(-1, ' ', false, OJson::error_handler_t::replace));
}

}  // namespace
}  // namespace vl
