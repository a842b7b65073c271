/*
 * Tests how themes are turned into JSON text and back, down to the exact bytes. Writing must be
 * compact, complete and in a fixed key order; reading fills in missing keys, skips unknown ones
 * and reports a wrong value with the path to it. Text and already-parsed values have separate
 * entry points, which differ on repeated keys. The reader's limits on depth and layer count are
 * tested next to validate_theme(), which refuses some themes that the reader lets through.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "themes/builtin_themes.h"
#include "themes/theme_json.h"
#include "themes/theme_validate.h"

namespace vl::themes {
namespace {

// Ordered JSON yields its keys as they were inserted, so the result shows the order in the text
// and not an alphabetical one.
std::vector<std::string> keys_of(const OJson& obj) {
  std::vector<std::string> keys;
  for (const auto& [k, v] : obj.items()) keys.push_back(k);
  return keys;
}

// Success is turned into a word of its own, so accepted and refused texts can be checked with the
// same string comparison.
std::string complaint(std::string_view text) {
  auto r = deserialize_theme_text(text);
  return r ? "readable" : r.error().message;
}

// A theme with values that are awkward to write: fractions, tiny and huge
// numbers, every kind of character, optional fields set and unset.
Theme awkward() {
  Theme t = default_theme();
  t.line_height = 1.1;
  // The lowest 64-bit integer has to be computed, because 9223372036854775808 without its sign
  // does not fit a signed literal.
  t.background.media_id = -9223372036854775807LL - 1;
  Layer& l = t.layers[0].children[0];
  l.x = 0.1;
  l.y = 1e-300;
  l.w = 123456.789;
  l.h = 1e22;
  l.pad = -0.0;
  // The nearest double below 2.5; it needs all 17 digits, so a writer that rounded would turn it
  // into 2.5.
  l.line_height = 2.4999999999999996;
  l.font = "Noto \"Sans\" \\ /";
  // The NUL is added as a character, because a literal turned into a string would end there and
  // lose what follows.
  l.text = std::string("tab\tnl\ncr\rff\fbs\bnul") + '\0' + "\x01\x1f\x7f é 𝄞 ";
  l.media_id = 42;
  l.border_color = "#00ff00";
  return t;
}

TEST(ThemeJson, WritesEveryKeyOfEveryRecordInOrderCompactly) {
  std::string text = serialize_theme(default_theme());
  EXPECT_TRUE(text.starts_with(
      R"({"font":"sans","weight":500,"color":"#ffffff","align":"center","shadow":"soft","line_height":1.5,)"
      R"("transition":"fade","transition_ms":250,"background":{"mode":"inherit","color":"#000000",)"
      R"("color2":"#16427a","angle":180,"media_id":null,"fit":"cover","dim":0},"layers":[{"id":"g1",)"))
      << text;
  // The default theme has no spaces or line breaks in its own texts, so one found here would come
  // from the writer.
  EXPECT_EQ(text.find_first_of(" \n"), std::string::npos) << text;

  OJson parsed = OJson::parse(text);
  EXPECT_EQ(keys_of(parsed), (std::vector<std::string>{"font", "weight", "color", "align", "shadow", "line_height",
                                                       "transition", "transition_ms", "background", "layers"}));
  const std::vector<std::string> layer_keys = {
      "id", "name", "kind", "visible", "locked", "x", "y", "w", "h", "opacity", "rotation", "font", "weight",
      "color", "align", "valign", "shadow", "line_height", "size_mode", "size", "shrink", "scale", "fill_mode",
      "fill", "fill2", "angle", "fill_opacity", "radius", "border_color", "border_width", "border_style",
      "box_shadow", "pad", "text", "layout", "hide_when_empty", "shape", "media_id", "fit", "clock_format",
      "show_seconds", "source", "next_lines", "direction", "gap", "grow", "children"};
  EXPECT_EQ(keys_of(parsed["layers"][0]), layer_keys);
  EXPECT_EQ(keys_of(parsed["layers"][0]["children"][2]), layer_keys) << "members are written in full too";
  // A layer without members still gets an empty list, so the key is there at each level.
  EXPECT_EQ(parsed["layers"][0]["children"][2]["children"], OJson::array());
}

TEST(ThemeJson, WritesNumbersAndTextsByTheRules) {
  Theme t = awkward();
  Layer& g = t.layers[0];
  g.x = 10;
  g.y = 0;
  // JSON has no infinity, so null is written and the number is lost. That is why it is set here
  // and not in awkward(), which has to survive a round trip.
  g.w = std::numeric_limits<double>::infinity();
  std::string text = serialize_theme(t);
  // Whole numbers in fractional fields keep a ".0", so 10 is written as 10.0.
  EXPECT_NE(text.find(R"("x":10.0,"y":0.0,"w":null,"h":92.0)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("x":0.1,"y":1e-300,"w":123456.789,"h":1e+22)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("pad":-0.0)"), std::string::npos);
  EXPECT_NE(text.find(R"("font":"Noto \"Sans\" \\ /")"), std::string::npos) << "the solidus stays as it is";
  // The characters below 0x20 are escaped, by a short form where JSON has one, while 0x7f and
  // letters outside ASCII are written as they are.
  EXPECT_NE(text.find("\"text\":\"tab\\tnl\\ncr\\rff\\fbs\\bnul\\u0000\\u0001\\u001f\x7f é 𝄞 \""), std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("media_id":-9223372036854775808)"), std::string::npos);
}

TEST(ThemeJson, ReadsWhatItWritesExactly) {
  std::vector<Theme> themes = {awkward()};
  for (const auto& b : builtin_themes()) themes.push_back(b.theme);
  for (const Theme& t : themes) {
    std::string text = serialize_theme(t);
    auto back = deserialize_theme_text(text);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, t);
    // Comparing with == treats -0.0 and 0.0 as equal, so the sign of pad has to be checked
    // separately.
    EXPECT_EQ(std::signbit(back->layers[0].children.at(0).pad), std::signbit(t.layers[0].children[0].pad));
    EXPECT_EQ(serialize_theme(*back), text);
    // The value form that command results carry reads back the same.
    auto from_value = deserialize_theme_value(Json::parse(theme_json_value(t).dump()));
    ASSERT_TRUE(from_value) << from_value.error();
    EXPECT_EQ(*from_value, t);
  }
  // Two ways of writing a theme, as text and as a value, must agree byte for byte.
  for (const auto& b : builtin_themes()) EXPECT_EQ(theme_json_value(b.theme).dump(), serialize_theme(b.theme));
  OJson row = theme_row_json_value({3, "Evening", default_theme()});
  EXPECT_EQ(keys_of(row), (std::vector<std::string>{"id", "name", "theme"}));
  EXPECT_EQ(row["theme"], theme_json_value(default_theme()));
}

TEST(ThemeJson, MissingKeysTakeTheDefaults) {
  Theme empty = deserialize_theme_text(" {} \n").value();
  // A missing "layers" brings in the default layers, while an empty list, as on the next line,
  // means no layers at all.
  EXPECT_EQ(empty, default_theme());
  EXPECT_TRUE(deserialize_theme_text(R"({"layers":[]})").value().layers.empty());
  EXPECT_EQ(deserialize_theme_text(R"({"weight":700})").value().layers, default_theme().layers);
  Theme bare = deserialize_theme_text(R"({"layers":[{}]})").value();
  ASSERT_EQ(bare.layers.size(), 1u);
  // A layer that is present but empty is filled from default_layer(), not from the layer at the
  // same place in the default theme.
  EXPECT_EQ(bare.layers[0], default_layer());
  EXPECT_FALSE(validate_theme(bare)) << "an empty layer has no id";

  // "Font" counts as an unknown key and is dropped. The layer's font may be null because it is
  // optional there; the theme's own font may not, as the table of refusals shows. The integer 10
  // is accepted for x and written back as 10.0.
  Theme t = deserialize_theme_text(
                R"({"Font":"Serif","extra":{"a":[1,{"b":null}]},"background":{"media_id":null,"more":1},)"
                R"("layers":[{"id":"a","x":10,"font":null,"unknown":[[]]}]})")
                .value();
  EXPECT_EQ(t.font, "sans") << "keys are case-sensitive";
  EXPECT_FALSE(t.background.media_id);
  EXPECT_EQ(t.layers[0].x, 10.0);
  EXPECT_FALSE(t.layers[0].font);
  std::string written = serialize_theme(t);
  EXPECT_EQ(written.find("extra"), std::string::npos);
  EXPECT_EQ(written.find("unknown"), std::string::npos);
  EXPECT_NE(written.find(R"("x":10.0)"), std::string::npos);
}

TEST(ThemeJson, RefusesValuesOfTheWrongKindAnywhere) {
  struct Case {
    const char* text;
    // Only a part is compared, which leaves the rest of the wording free to change.
    const char* part;  // of the complaint
  };
  // Integer fields refuse any number written as a fraction or with an exponent, even 500.0 and
  // 5e2, whose values are whole. The path in a message counts from 0, so the second member of the
  // first layer is layers[0].children[1].
  const Case cases[] = {
      {R"({"weight":500.0})", "weight: invalid type: floating point `500`, expected i64"},
      {R"({"weight":5e2})", "expected i64"},
      {R"({"transition_ms":9223372036854775808})", "transition_ms: invalid value"},
      {R"({"font":null})", "font: invalid type: null, expected a string"},
      {R"({"line_height":"1.5"})", "line_height: invalid type: string"},
      {R"({"background":"none"})", "background: invalid type: string \"none\", expected struct Background"},
      {R"({"background":{"dim":true}})", "background.dim: invalid type: boolean `true`, expected i64"},
      {R"({"layers":{}})", "layers: invalid type: map, expected a sequence"},
      {R"({"layers":[3]})", "layers[0]: invalid type: integer `3`, expected struct Layer"},
      {R"({"layers":[{"children":[{},{"opacity":80.5}]}]})",
       "layers[0].children[1].opacity: invalid type: floating point `80.5`, expected i64"},
      {R"({"layers":[{"visible":1}]})", "layers[0].visible: invalid type: integer `1`, expected a boolean"},
      {R"({"layers":[{"weight":"bold"}]})", "layers[0].weight: invalid type: string"},
      {"[]", "invalid type: sequence, expected struct Theme"},
      {"\"theme\"", "expected struct Theme"},
      {R"({"font":"a","font":"b"})", "duplicate field `font`"},
      {R"({"layers":[{"id":"a","id":"b"}]})", "duplicate field `id`"},
      {R"({} x)", "parse error"},
      {R"(x {})", "parse error"},
      {"\xEF\xBB\xBF{}", "byte-order mark"},
      {R"({"font":"\udc00"})", "parse error"},
      {"{\"font\":\"\xff\"}", "parse error"},
      {R"({"line_height":1e400})", "number overflow"},
  };
  for (const auto& c : cases) {
    std::string got = complaint(c.text);
    EXPECT_NE(got.find(c.part), std::string::npos) << c.text << "\n  got: " << got;
  }
  // Only the already-parsed argument form keeps the last of a repeated key.
  auto arg = deserialize_theme_value(Json::parse(R"({"font":"a","font":"b"})"));
  ASSERT_TRUE(arg) << arg.error();
  EXPECT_EQ(arg->font, "b");
  // Integers span the whole 64-bit range.
  EXPECT_EQ(deserialize_theme_text(R"({"transition_ms":-9223372036854775808})").value().transition_ms,
            std::numeric_limits<std::int64_t>::min());
}

TEST(ThemeJson, RefusesNonFiniteNumbersInAParsedArgument) {
  // JSON text cannot spell infinity or NaN, but a value built in memory can hold them, so this
  // entry point needs its own check.
  Json arg = Json::object();
  arg["line_height"] = std::numeric_limits<double>::infinity();
  auto r = deserialize_theme_value(arg);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message.find("line_height: invalid value"), std::string::npos) << r.error();
  Json layer = {{"id", "a"}, {"x", std::nan("")}};
  EXPECT_FALSE(deserialize_theme_value(Json{{"layers", Json::array({layer})}}));
}

TEST(ThemeJson, HostileNestingAndLayerCountsAreRefusedEarly) {
  // Skipped members may nest as long as the whole text stays within the limit.
  std::string ok = "{\"x\":" + std::string(kMaxThemeJsonDepth - 1, '[') + std::string(kMaxThemeJsonDepth - 1, ']') + "}";
  EXPECT_EQ(complaint(ok), "readable");
  std::string deep = "{\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  EXPECT_NE(complaint(deep).find("nesting deeper than 16 levels"), std::string::npos);

  // Members of members are read, for validation to refuse; one level more is not.
  const char* member_with_members = R"({"layers":[{"id":"g","kind":"group","children":[{"id":"m","kind":"text",)"
                                    R"("children":[{"id":"x","kind":"text"}]}]}]})";
  auto three = deserialize_theme_text(member_with_members);
  ASSERT_TRUE(three) << three.error();
  EXPECT_EQ(validate_theme(*three).error(), "Only a group can hold layers.");
  const char* four = R"({"layers":[{"children":[{"children":[{"children":[{}]}]}]}]})";
  EXPECT_NE(complaint(four).find("layers[0].children[0].children[0].children: layers are nested deeper"),
            std::string::npos)
      << complaint(four);
  // An empty list at the level that is too deep does no harm; it takes a layer inside it to be
  // refused.
  EXPECT_EQ(complaint(R"({"layers":[{"children":[{"children":[{"children":[]}]}]}]})"), "readable");

  std::string many = "{\"layers\":[";
  // Twice the limit, 480 layers, where the message names 240 as the most that are read.
  for (std::size_t i = 0; i < 2 * kMaxLayersRead; ++i) many += i ? ",{}" : "{}";
  many += "]}";
  EXPECT_NE(complaint(many).find("layers: more than 240 layers"), std::string::npos) << complaint(many);
  std::string some = "{\"layers\":[";
  // Exactly the limit, which must still be read.
  for (std::size_t i = 0; i < kMaxLayersRead; ++i) some += i ? ",{}" : "{}";
  some += "]}";
  EXPECT_EQ(complaint(some), "readable") << "validation, not the reader, refuses 61 to 240 layers";
}

}  // namespace
}  // namespace vl::themes
