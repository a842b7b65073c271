/*
 * Feeds validate_theme themes that each break a rule and compares the exact message, then checks
 * what it normalises in themes that pass. Most tests start from sample(), change it through top()
 * or member() and reduce the result to one string with message_of(). Where a theme has two faults,
 * the message also fixes the order of the checks. The last tests call check_range and
 * normalize_colour directly and cover absent optional fields.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "themes/theme.h"
#include "themes/theme_validate.h"

namespace vl::themes {
namespace {

// The default theme plus one plain top-level text layer "x1".
Theme sample() {
  // Gives a valid theme with both kinds of place a layer can have: layers[0] is the default text
  // group and layers[1] is "x1". top() and member() rely on these positions.
  Theme t = default_theme();
  t.layers.push_back(starter_widget_layer("x1", "text", {10, 10, 20, 20}, 6, 500, "left"));
  return t;
}
// The reference points into the vector, so it must not be kept across a push_back to t.layers.
Layer& top(Theme& t) { return t.layers[1]; }
// The lyrics layer "t1", the first member of the default group.
Layer& member(Theme& t) { return t.layers[0].children[0]; }

// Turns both outcomes into text, so a table row can expect "passes" or a message with the same
// comparison.
std::string message_of(const Theme& t) {
  auto r = validate_theme(t);
  return r ? "passes" : r.error().message;
}

TEST(ThemeValidation, ThemeFieldsEachHaveTheirMessage) {
  struct Case {
    std::function<void(Theme&)> change;
    const char* message;
  };
  // Every ordered comparison with NaN is false, so a check that merely asks whether the value is
  // below the minimum or above the maximum would let it through.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Values sit just past a limit where there is one, such as 2.51 against 2.5. The font literals
  // are split after the escape because "\x7fa" would read the "a" as another hex digit. U+0085
  // takes two bytes in UTF-8, so finding it means looking at characters and not at single bytes.
  const Case cases[] = {
      {[](Theme& t) { t.font = "   "; }, "Unknown font."},
      {[](Theme& t) { t.font = std::string(81, 'a'); }, "Unknown font."},
      {[](Theme& t) { t.font = "Arial;x"; }, "Unknown font."},
      {[](Theme& t) { t.font = "Ari\x7f" "al"; }, "Unknown font."},
      {[](Theme& t) { t.font = "Ari\xc2\x85" "al"; }, "Unknown font."},  // U+0085, a C1 control
      {[](Theme& t) { t.font = "<b>"; }, "Unknown font."},
      {[](Theme& t) { t.weight = 600; }, "Unknown font weight."},
      {[](Theme& t) { t.align = "Left"; }, "Unknown alignment."},
      {[](Theme& t) { t.shadow = " soft"; }, "Unknown shadow."},
      {[](Theme& t) { t.color = "#ABC"; }, "Choose a valid text colour."},
      {[](Theme& t) { t.line_height = 2.51; }, "Line spacing must be between 1 and 2.5."},
      {[nan](Theme& t) { t.line_height = nan; }, "Line spacing must be between 1 and 2.5."},
      {[](Theme& t) { t.transition = "wipe"; }, "Unknown transition."},
      {[](Theme& t) { t.transition_ms = 3001; }, "Transition speed must be between 0 and 3000."},
      {[](Theme& t) { t.background.mode = "video"; }, "Unknown background."},
      {[](Theme& t) { t.background.color = "ffffff"; }, "Choose a valid background colour."},
      {[](Theme& t) { t.background.color2 = "#12345g"; }, "Choose a valid background colour."},
      {[](Theme& t) { t.background.angle = 361; }, "Gradient angle must be between 0 and 360."},
      {[](Theme& t) { t.background.fit = "fill"; }, "Unknown fit option."},
      {[](Theme& t) { t.background.dim = 81; }, "Dimming must be between 0 and 80."},
  };
  for (const auto& c : cases) {
    // A new theme for every case keeps an earlier fault from hiding the message of a later one.
    Theme t = sample();
    c.change(t);
    EXPECT_EQ(message_of(t), c.message);
  }
}

// Each rule of a layer, tried on a top-level layer and on a group member.
TEST(ThemeValidation, LayerRulesHoldForTopLevelLayersAndGroupMembersAlike) {
  struct Case {
    std::function<void(Layer&)> change;
    const char* message;
  };
  // Size and scale share the wording "Text size" but not the range: 1 to 40 for size, 20 to 200
  // for scale. An empty fill2 is an error, whereas a blank text colour is read as absent in a
  // later test. The last case works in both places because neither "x1" nor "t1" is a group.
  const Case cases[] = {
      {[](Layer& l) { l.id = ""; }, "Invalid layer id."},
      {[](Layer& l) { l.id = std::string(33, 'a'); }, "Invalid layer id."},
      {[](Layer& l) { l.id = "a b"; }, "Invalid layer id."},
      {[](Layer& l) { l.kind = "video"; }, "Unknown layer type."},
      {[](Layer& l) { l.name = std::string(41, 'n'); }, "A layer name is limited to 40 characters."},
      {[](Layer& l) { l.opacity = 101; }, "Opacity must be between 0 and 100."},
      {[](Layer& l) { l.rotation = -181; }, "Rotation must be between -180 and 180."},
      {[](Layer& l) { l.font = ""; }, "Unknown font."},
      {[](Layer& l) { l.weight = 300; }, "Unknown font weight."},
      {[](Layer& l) { l.align = "justify"; }, "Unknown alignment."},
      {[](Layer& l) { l.valign = "center"; }, "Unknown vertical position."},
      {[](Layer& l) { l.shadow = "hard"; }, "Unknown shadow."},
      {[](Layer& l) { l.color = "white"; }, "Choose a valid text colour."},
      {[](Layer& l) { l.line_height = 0.9; }, "Line spacing must be between 1 and 2.5."},
      {[](Layer& l) { l.size_mode = "grow"; }, "Unknown size option."},
      {[](Layer& l) { l.size = 0.5; }, "Text size must be between 1 and 40."},
      {[](Layer& l) { l.scale = 10; }, "Text size must be between 20 and 200."},
      {[](Layer& l) { l.fill_mode = "image"; }, "Unknown fill."},
      {[](Layer& l) { l.fill = "#fff"; }, "Choose a valid fill colour."},
      {[](Layer& l) { l.fill2 = ""; }, "Choose a valid fill colour."},
      {[](Layer& l) { l.angle = -1; }, "Gradient angle must be between 0 and 360."},
      {[](Layer& l) { l.fill_opacity = 101; }, "Fill opacity must be between 0 and 100."},
      {[](Layer& l) { l.radius = 201; }, "Corner radius must be between 0 and 200."},
      {[](Layer& l) { l.border_color = "red"; }, "Choose a valid border colour."},
      {[](Layer& l) { l.border_width = 21; }, "Border width must be between 0 and 20."},
      {[](Layer& l) { l.border_style = "dotted"; }, "Unknown border style."},
      {[](Layer& l) { l.box_shadow = "huge"; }, "Unknown shadow."},
      {[](Layer& l) { l.pad = 20.5; }, "Padding must be between 0 and 20."},
      {[](Layer& l) { l.text = std::string(501, 't'); }, "Layer text is limited to 500 characters."},
      {[](Layer& l) { l.layout = "grid"; }, "Unknown layout."},
      {[](Layer& l) { l.shape = "star"; }, "Unknown shape."},
      {[](Layer& l) { l.fit = "fill"; }, "Unknown fit option."},
      {[](Layer& l) { l.clock_format = "24"; }, "Unknown clock format."},
      {[](Layer& l) { l.source = "song"; }, "Unknown title source."},
      {[](Layer& l) { l.next_lines = "all"; }, "Unknown next slide option."},
      {[](Layer& l) { l.direction = "diagonal"; }, "Unknown direction."},
      {[](Layer& l) { l.gap = 10.5; }, "Gap must be between 0 and 10."},
      {[](Layer& l) { l.grow = 0; }, "Width share must be between 1 and 10."},
      {[](Layer& l) { l.children = {starter_text_layer("c1", "lyrics")}; }, "Only a group can hold layers."},
  };
  for (const auto& c : cases) {
    // The same change is made once to "x1" and once to "t1", each in its own theme, so a rule
    // applied at just one level fails with that level named.
    for (bool in_group : {false, true}) {
      Theme t = sample();
      c.change(in_group ? member(t) : top(t));
      EXPECT_EQ(message_of(t), c.message) << (in_group ? "member" : "top level");
    }
  }
}

TEST(ThemeValidation, PositionsAreCheckedAtTopLevelOnly) {
  struct Case {
    double x, y, w, h;
    const char* top_level;
  };
  // The edge rule adds position and size: 90 + 10.01 = 100.01 passes, 90 + 10.02 = 100.02 does
  // not. In the third row 100 and 0.5 are each in range and only their sum of 100.5 is refused. In
  // the row with -1 the sum is 19, so it is the range of left that fails.
  const Case cases[] = {
      {90, 0, 10.01, 20, "passes"},  // 100.01 is within the tolerance
      {90, 0, 10.02, 20, "A layer must stay inside the screen."},
      {100, 0, 0.5, 20, "A layer must stay inside the screen."},
      {0, 80, 20, 20.5, "A layer must stay inside the screen."},
      {-1, 0, 20, 20, "A layer: left must be between 0 and 100."},
      {0, 101, 20, 20, "A layer: top must be between 0 and 100."},
      {0, 0, 0.4, 20, "A layer: width must be between 0.5 and 100."},
      {0, 0, 20, 100.5, "A layer: height must be between 0.5 and 100."},
  };
  for (const auto& c : cases) {
    Theme t = sample();
    Layer& l = top(t);
    l.x = c.x, l.y = c.y, l.w = c.w, l.h = c.h;
    EXPECT_EQ(message_of(t), c.top_level) << c.x << " " << c.y << " " << c.w << " " << c.h;
    // The same box goes into a group member, where even -1 or a width of 0.4 passes, because the
    // range and edge rules for positions are skipped there.
    Theme g = sample();
    Layer& m = member(g);
    m.x = c.x, m.y = c.y, m.w = c.w, m.h = c.h;
    EXPECT_EQ(message_of(g), "passes") << "members are placed by their group";
  }
}

TEST(ThemeValidation, EveryNumberOfAMemberMustBeFinite) {
  const double inf = std::numeric_limits<double>::infinity();
  Theme t = sample();
  // Ranges are not applied to a member's box, so this separate check is what stops infinity and
  // NaN. Its message says "must be a number" and gives no bounds.
  member(t).w = inf;
  EXPECT_EQ(message_of(t), "A layer: width must be a number.");
  t = sample();
  member(t).x = std::nan("");
  EXPECT_EQ(message_of(t), "A layer: left must be a number.");
  t = sample();
  // Gap has a range check at both levels, so a NaN there gets the ordinary range message.
  top(t).gap = std::nan("");
  EXPECT_EQ(message_of(t), "Gap must be between 0 and 10.");
}

TEST(ThemeValidation, GroupsAndLayerCounts) {
  Theme t = sample();
  // Groups do not nest, even when the inner one has no children.
  member(t).kind = "group";
  EXPECT_EQ(message_of(t), "A group can only hold text, shapes and pictures.");
  member(t).id = "";
  EXPECT_EQ(message_of(t), "Invalid layer id.") << "the id is checked before the kind";

  t = sample();
  auto& children = t.layers[0].children;
  // The default group has 3 members, so this adds "m0" to "m4" and stops at 8, the largest size
  // allowed.
  for (int i = 0; children.size() < 8; ++i) children.push_back(starter_text_layer("m" + std::to_string(i), "text"));
  EXPECT_EQ(message_of(t), "passes");
  // The id "m9" is unused, so the count is the only rule this layer breaks.
  children.push_back(starter_text_layer("m9", "text"));
  EXPECT_EQ(message_of(t), "A group can hold at most 8 layers.");

  // 6 groups of 8 members (54 layers) and 7 single layers make 61, refused
  // before any layer is looked at.
  Theme many;
  // The group itself counts as a layer, so each round adds 1 + 8 = 9. The ids carry both indexes
  // because they must be unique across the whole theme.
  for (int g = 0; g < 6; ++g) {
    std::vector<Layer> members;
    for (int m = 0; m < 8; ++m) members.push_back(starter_text_layer("m" + std::to_string(g) + "_" + std::to_string(m), "text"));
    many.layers.push_back(starter_group("G", {0, 0, 10, 10}, std::move(members)));
    // starter_group takes no id, so each group is given its own here; equal ids would fail as
    // duplicates before the limit of 60 could be tested.
    many.layers.back().id = "g" + std::to_string(g);
  }
  for (int i = 0; i < 6; ++i) many.layers.push_back(starter_text_layer("s" + std::to_string(i), "text"));
  EXPECT_EQ(message_of(many), "passes") << "60 layers";
  many.layers.push_back(starter_text_layer("s6", "text"));
  many.layers[0].id = "";
  EXPECT_EQ(message_of(many), "A theme can have at most 60 layers.");
}

TEST(ThemeValidation, IdsAreUniqueAcrossGroupsAndCaseSensitive) {
  Theme t = sample();
  // "t2" already belongs to a member of the default group, so the clash is between a top-level
  // layer and a member.
  top(t).id = "t2";
  EXPECT_EQ(message_of(t), "Two layers have the same id.");
  top(t).id = "T2";
  EXPECT_EQ(message_of(t), "passes");
}

TEST(ThemeValidation, NormalisesColoursNamesAndTextsAndKeepsEverythingElse) {
  Theme t = sample();
  t.color = " #ABCDEF ";
  t.font = " Arial ";
  t.background.color2 = "#16427A";
  Layer& l = top(t);
  // An optional colour of nothing but blanks is not an error; it comes back as absent.
  l.color = "   ";
  l.border_color = " #A0B0C0";
  l.fill = "#FFFFFF";
  l.name = "  Caf\u0065\u0301 \u00a0";  // e + combining acute, ending in a no-break space
  l.text = " Cafe\u0301 ";
  // The normalised values are in the returned theme, so the checks below read r and not t.
  auto r = validate_theme(t);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->color, "#abcdef");
  EXPECT_EQ(r->font, " Arial ") << "fonts are stored as given";
  EXPECT_EQ(r->background.color2, "#16427a");
  const Layer& n = r->layers[1];
  EXPECT_FALSE(n.color);
  EXPECT_EQ(n.border_color, "#a0b0c0");
  EXPECT_EQ(n.fill, "#ffffff");
  EXPECT_EQ(n.name, "Caf\u00e9");
  EXPECT_EQ(n.text, " Caf\u00e9 ") << "texts are composed but not trimmed";
}

TEST(ThemeValidation, CharacterLimitsCountScalarValuesAtTheRightMoment) {
  // Names are trimmed and composed before counting, while texts are counted as given. The same
  // decomposed accent is therefore accepted at the limit of a name and refused at the limit of a
  // text.
  Theme t = sample();
  top(t).name = " " + std::string(39, 'n') + " ";  // 41 characters, 39 once trimmed
  EXPECT_EQ(message_of(t), "passes");
  top(t).name = std::string(39, 'n') + "e\u0301";  // 41 decomposed, 40 composed
  EXPECT_EQ(message_of(t), "passes");
  // The accent is already one character here, so composition cannot shorten the name: 40 + 1 = 41.
  top(t).name = std::string(40, 'n') + "\u00e9";
  EXPECT_EQ(message_of(t), "A layer name is limited to 40 characters.");

  // The name from the case above is too long and would be reported in place of the text, so it is
  // cleared first.
  top(t).name = "";
  top(t).text = std::string(498, 't') + "\u00e9\u00e9";  // 500 characters, 502 bytes
  EXPECT_EQ(message_of(t), "passes");
  // Composition would bring this down to 500, so the refusal shows that the limit applies to the
  // text before it is composed.
  top(t).text = std::string(499, 't') + "e\u0301";  // 501 before composition
  EXPECT_EQ(message_of(t), "Layer text is limited to 500 characters.");
}

TEST(ThemeValidation, RangeMessagesWriteTheirBoundsShortest) {
  // The bounds are written without needless decimals: -180 and not -180.0, while 0.5 keeps its
  // fraction.
  EXPECT_EQ(check_range(-181, -180, 180, "Rotation").error(), "Rotation must be between -180 and 180.");
  EXPECT_EQ(check_range(0.4, 0.5, 100, "A layer: width").error(), "A layer: width must be between 0.5 and 100.");
  // Bounds are inclusive, so the upper limit itself passes.
  EXPECT_TRUE(check_range(2.5, 1, 2.5, "Line spacing"));
  EXPECT_FALSE(check_range(std::numeric_limits<double>::infinity(), 0, 1e308, "x"));
  EXPECT_EQ(normalize_colour("#FFFFFF"), "#ffffff");
  // The last entry is 1 + 3 * 2 = 7 bytes long, the same as a valid colour, so a check of length
  // and leading "#" would accept it.
  for (const char* bad : {"#fff", "ffffff", "#ffffffff", "#12345g", "#\u00e9\u00e9\u00e9"}) {
    EXPECT_FALSE(normalize_colour(bad)) << bad;
  }
}

TEST(ThemeValidation, DefaultLayerAndPictureBackgroundWithoutPicture) {
  Theme t = sample();
  // A layer straight from default_layer() has no valid id, so a caller must give it one before the
  // theme can pass.
  t.layers.push_back(default_layer());
  EXPECT_EQ(message_of(t), "Invalid layer id.");
  t = sample();
  // Choosing a picture background before there is a picture is allowed.
  t.background.mode = "image";
  EXPECT_EQ(message_of(t), "passes");
  // An empty optional means the layer sets no value of its own. That differs from an empty string:
  // font "" is refused in the layer table above.
  top(t).weight.reset();
  top(t).align.reset();
  EXPECT_EQ(message_of(t), "passes") << "absent optional style fields are not checked";
}

}  // namespace
}  // namespace vl::themes
