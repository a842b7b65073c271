/*
 * Checks the strict JSON layer: parsing that refuses repeated keys, NUL characters and deep
 * nesting, and the typed readers that take numbers and fields out of the parsed value. Failures
 * come back as results with a message, and many tests compare that message word for word, so
 * rewording one means changing it here too.
 */
#include <gtest/gtest.h>

#include "core/json.h"

namespace vl {
namespace {

TEST(StrictJson, RefusesARepeatedKeyAtAnyDepth) {
  // The same key on two different levels is no repeat.
  EXPECT_TRUE(parse_json_strict(R"({"a":1,"b":{"a":2}})"));
  auto top = parse_json_strict(R"({"id":1,"id":2})");
  ASSERT_FALSE(top);
  EXPECT_EQ(top.error(), "duplicate field `id`");
  EXPECT_FALSE(parse_json_strict(R"({"song":{"title":"a","title":"b"}})"));
  EXPECT_FALSE(parse_json_strict(R"([{"x":1,"x":1}])"));
}

TEST(StrictJson, KeepsValuesAndRejectsBrokenText) {
  auto v = parse_json_strict(R"({"list":[1,2.5,"x",null,true],"o":{}})");
  ASSERT_TRUE(v);
  EXPECT_EQ((*v)["list"][1].get<double>(), 2.5);
  EXPECT_TRUE((*v)["o"].is_object());
  EXPECT_FALSE(parse_json_strict("{\"a\":"));
  EXPECT_FALSE(parse_json_strict(""));
}

// A pasted text inside a value, a key or a broken token is quoted by its start only.
TEST(StrictJson, MessagesQuoteOnlyTheStartOfLongTexts) {
  const std::string pasted(1 << 20, 'x');
  // Quotes keep 100 characters and end in an ellipsis.
  const std::string start = std::string(100, 'x') + "\u2026";
  EXPECT_EQ(read_i64(Json(pasted)).error(), "invalid type: string \"" + start + "\", expected i64");
  EXPECT_EQ(describe_json(Json("short")), "string \"short\"");
  EXPECT_EQ(parse_json_strict("{\"" + pasted + "\":1,\"" + pasted + "\":2}").error(), "duplicate field `" + start + "`");
  // The three broken texts are a string that never closes, a string with a raw line break in it,
  // and a bare word that is no JSON token.
  for (const std::string& text : {"{\"a\":\"" + pasted, "[\"" + pasted + "\n\"]", "[" + pasted + "]"}) {
    auto r = parse_json_strict(text);
    ASSERT_FALSE(r);
    EXPECT_LT(r.error().message.size(), 400u) << r.error().message.substr(0, 400);
    EXPECT_NE(r.error().message.find("last read: '"), std::string::npos) << r.error().message.substr(0, 400);
  }
}

TEST(StrictJson, ANulCharacterIsNoEndOfTheText) {
  using namespace std::string_literals;
  // The s suffix keeps the characters after the NUL; a plain literal turned into a string would
  // end there.
  for (const std::string& text : {"{\"a\":1}\0junk"s, "{\"a\":\"x\0y\"}"s, "\0"s}) {
    auto r = parse_json_strict(text);
    ASSERT_FALSE(r) << text;
    // rfind from position 0 that finds 0 means the message starts with these words; the byte
    // number after them varies.
    EXPECT_EQ(r.error().message.rfind("invalid JSON: a NUL character at byte ", 0), 0u) << r.error();
  }
  // Written as an escape it is an ordinary character of a text.
  EXPECT_EQ(parse_json_strict(R"({"a":"x\u0000y"})").value()["a"].get<std::string>(), "x\0y"s);
}

// nested(3, '[', ']') is "[[[]]]", three levels deep.
std::string nested(std::size_t depth, char open, char close) {
  return std::string(depth, open) + std::string(depth, close);
}

TEST(StrictJson, RefusesTextNestedDeeperThanTheLimitWithoutBuildingIt) {
  EXPECT_TRUE(parse_json_strict(nested(kMaxJsonDepth, '[', ']')));
  std::string objects;
  for (std::size_t i = 0; i < kMaxJsonDepth; ++i) objects += "{\"a\":";
  // The innermost 1 is a plain value and adds no level, so this text sits exactly at the limit.
  objects += "1" + std::string(kMaxJsonDepth, '}');
  EXPECT_TRUE(parse_json_strict(objects));

  const std::string too_deep = "nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels";
  // Objects and arrays count together: one object around kMaxJsonDepth arrays is one level too
  // many. The last text never closes its brackets, yet the depth is what gets reported, so the
  // check acts before the end of the text is reached.
  for (const std::string& text : {nested(kMaxJsonDepth + 1, '[', ']'), "{\"a\":" + nested(kMaxJsonDepth, '[', ']') + "}",
                                  // Deep enough to overflow the stack of whatever walks it recursively.
                                  nested(1000000, '[', ']'), std::string(1000000, '[')}) {
    auto r = parse_json_strict(text);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), too_deep);
  }
}

struct IntCase {
  const char* json;
  bool ok;
  std::int64_t value;
};

// The type of the JSON value decides, not whether it could be converted: 2.0 is refused although
// it is whole, and "3" because it is a string. One above INT64_MAX is refused rather than wrapped.
TEST(StrictJson, IntegerReaderRefusesFractionsBooleansAndOverflow) {
  const IntCase cases[] = {
      {"5", true, 5},
      {"-7", true, -7},
      {"9223372036854775807", true, INT64_MAX},
      {"9223372036854775808", false, 0},
      {"1.5", false, 0},
      {"2.0", false, 0},
      {"true", false, 0},
      {"\"3\"", false, 0},
      {"null", false, 0},
  };
  for (const auto& c : cases) {
    auto r = read_i64(Json::parse(c.json));
    EXPECT_EQ(r.has_value(), c.ok) << c.json;
    if (c.ok && r) {
      EXPECT_EQ(*r, c.value) << c.json;
    }
  }
  // 3000000000 is above the i32 maximum of 2147483647.
  EXPECT_FALSE(read_i32(Json(3000000000LL)));
  EXPECT_FALSE(read_u32(Json(-1)));
  EXPECT_EQ(read_i64(Json(1.5)).error(), "invalid type: floating point `1.5`, expected i64");
}

TEST(StrictJson, FieldReadersTreatNullAsAbsent) {
  Json obj = Json::parse(R"({"a":null,"b":3,"c":"x"})");
  EXPECT_FALSE(optional_field<std::int64_t>(obj, "a").value().has_value());
  EXPECT_FALSE(optional_field<std::int64_t>(obj, "zz").value().has_value());
  EXPECT_EQ(optional_field<std::int64_t>(obj, "b").value(), 3);
  // A null in a required field is reported as missing, while a value of the wrong type gets the
  // reader's message with the field name in front.
  EXPECT_EQ(required_field<std::int64_t>(obj, "a").error(), "missing field `a`");
  EXPECT_EQ(required_field<std::int64_t>(obj, "c").error(), "c: invalid type: string \"x\", expected i64");
}

TEST(CamelCase, MapsSnakeCaseArgumentNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"id", "id"}, {"event_id", "eventId"}, {"verse_start", "verseStart"}, {"include_chords", "includeChords"},
      {"as_template", "asTemplate"}, {"max_lines", "maxLines"}};
  for (auto [snake, camel] : cases) EXPECT_EQ(camel_case(snake), camel);
}

}  // namespace
}  // namespace vl
