/*
 * Checks chosen values of the default theme, of the layers the starter builders make and of the
 * built-in list. Themes are compared as whole values with ==, and the default and built-in ones
 * must come back from validate_theme unchanged, so they are already in the form it would give
 * them. Layer order is checked through "id:kind" strings. The tests change only their own copies,
 * so they can run in any order.
 */
#include <gtest/gtest.h>

#include "themes/builtin_themes.h"
#include "themes/theme.h"
#include "themes/theme_validate.h"

namespace vl::themes {
namespace {

// Joins id and kind of the direct children in list order, so one comparison catches a missing,
// added, retyped or moved member. It does not descend into children of children.
std::vector<std::string> member_ids(const Layer& group) {
  std::vector<std::string> ids;
  for (const auto& m : group.children) ids.push_back(m.id + ":" + m.kind);
  return ids;
}

TEST(ThemeModel, DefaultThemeIsOneTextGroupOfThreeAutoSizedMembers) {
  Theme t = default_theme();
  EXPECT_EQ(t.font, "sans");
  EXPECT_EQ(t.weight, 500);
  EXPECT_EQ(t.background, default_background());
  // ASSERT rather than EXPECT, because the next line indexes the vector and would be undefined on
  // an empty one.
  ASSERT_EQ(t.layers.size(), 1u);
  const Layer& g = t.layers[0];
  EXPECT_EQ(g.id, "g1");
  EXPECT_EQ(g.name, "Text");
  EXPECT_EQ(g.kind, "group");
  EXPECT_EQ((std::vector<double>{g.x, g.y, g.w, g.h}), (std::vector<double>{5, 4, 90, 92}));
  EXPECT_EQ(member_ids(g), (std::vector<std::string>{"t1:lyrics", "t2:translit", "t3:reference"}));
  EXPECT_EQ(g.children[1].opacity, 80);
  EXPECT_EQ(g.children[1].scale, 62);
  EXPECT_EQ(g.children[2].opacity, 85);
  EXPECT_EQ(g.children[2].scale, 50);
  for (const Layer& m : g.children) {
    EXPECT_EQ(m.size_mode, "auto");
    EXPECT_EQ(m.fill_mode, "none");
    // Members keep the default box although a group places them itself.
    EXPECT_EQ((std::vector<double>{m.x, m.y, m.w, m.h}), (std::vector<double>{10, 10, 20, 20}));
  }
  // A pass alone would not be enough: the result is a normalised theme, and equality shows that
  // nothing in the default needed rewriting.
  auto checked = validate_theme(t);
  ASSERT_TRUE(checked) << checked.error();
  EXPECT_EQ(*checked, t);
}

TEST(ThemeModel, BuildersSetOnlyWhatTheyName) {
  // The optional second colour decides the fill: std::nullopt gives "solid", "#1b2a49" gives
  // "gradient". A solid box still carries a usable fill2, which matters because validation refuses
  // an empty one.
  Layer solid = starter_box("#000000", std::nullopt, 180, 55, 30);
  EXPECT_EQ(solid.fill_mode, "solid");
  EXPECT_EQ(solid.fill2, "#0b1d3a");
  EXPECT_EQ(solid.box_shadow, "soft");
  EXPECT_EQ(starter_box("#000000", "#1b2a49", 160, 78, 20).fill_mode, "gradient");

  Layer widget = starter_widget_layer("l2", "clock", {78, 3, 19, 8}, 5, 700, "right");
  EXPECT_EQ(widget.size_mode, "fixed");
  EXPECT_EQ(widget.weight, 700);
  EXPECT_EQ(widget.align, "right");
  EXPECT_EQ(widget.name, "");
  EXPECT_FALSE(widget.font);  // follows the theme

  // The style number changes the member order as well as the looks: with 3 the reference comes
  // first, so children[0] below is "t3" and not the lyrics.
  Layer style3 = starter_text_group({4, 66, 92, 28}, 3);
  EXPECT_EQ(member_ids(style3), (std::vector<std::string>{"t3:reference", "t1:lyrics", "t2:translit", "b1:shape"}));
  EXPECT_EQ(style3.children[0].color, "#ffe066");
  EXPECT_EQ(style3.children[0].scale, 45);
  EXPECT_EQ(style3.pad, 2.5);
}

TEST(BuiltinThemes, EightInOrderEachPassingItsOwnValidationUnchanged) {
  // The order is part of the contract. The next test picks themes by position, and the store seeds
  // them so that position i becomes id i + 1.
  const auto& all = builtin_themes();
  std::vector<std::string> names;
  for (const auto& b : all) {
    names.push_back(b.name);
    auto checked = validate_theme(b.theme);
    ASSERT_TRUE(checked) << b.name << ": " << checked.error();
    EXPECT_EQ(*checked, b.theme) << b.name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Default", "Boxed", "Lower third", "Lower third on green screen",
                                             "Side panel", "Bible, two versions", "Songs with transliteration",
                                             "Stage display"}));
  EXPECT_EQ(all[0].theme, default_theme());
}

TEST(BuiltinThemes, EachDiffersFromTheDefaultOnlyWhereItSays) {
  const auto& all = builtin_themes();
  Theme green = all[3].theme, lower = all[2].theme;
  EXPECT_EQ(green.background.mode, "color");
  EXPECT_EQ(green.background.color, "#00b140");
  // With the one intended difference evened out, a single comparison covers all that operator==
  // compares, layers included.
  green.background = lower.background;
  EXPECT_EQ(green, lower) << "the green-screen lower third differs only in its background";
  EXPECT_EQ(lower.align, "left");
  EXPECT_EQ(lower.shadow, "none");
  EXPECT_EQ(all[4].theme.align, "left");
  EXPECT_EQ(all[4].theme.shadow, "soft");

  // at() throws on a missing layer, so a shortened list fails the test instead of reading past its
  // end.
  const Layer& bible = all[5].theme.layers.at(0);
  EXPECT_EQ(bible.pad, 3);
  EXPECT_EQ(member_ids(bible), (std::vector<std::string>{"t1:lyrics", "t3:reference", "b1:shape"}));
  EXPECT_EQ(bible.children[2].fill2, "#101c36");
  EXPECT_EQ(bible.children[2].fill_opacity, 70);

  const Layer& translit = all[6].theme.layers.at(0).children.at(1);
  EXPECT_EQ(translit.color, "#ffe066");
  EXPECT_EQ(translit.scale, 60);
  EXPECT_EQ(translit.opacity, 100);

  const Theme& stage = all[7].theme;
  std::vector<std::string> top;
  for (const auto& l : stage.layers) top.push_back(l.id + ":" + l.kind);
  EXPECT_EQ(top, (std::vector<std::string>{"g1:group", "n1:next", "l1:title", "l2:clock", "l3:timer"}));
  EXPECT_EQ(stage.layers[0].name, "Lyrics");
  EXPECT_EQ(member_ids(stage.layers[0]), (std::vector<std::string>{"t1:lyrics", "t2:translit"}));
  EXPECT_EQ(stage.layers[1].text, "Next");
  EXPECT_EQ(stage.layers[1].valign, "top");
  EXPECT_EQ(stage.layers[2].size, 3.5);
  // Positions 2, 3 and 4 are left out because their alignment is "left" at theme level. For the
  // others the layers are swapped for the default ones, leaving just the theme-level fields to
  // differ.
  for (std::size_t i : {0, 1, 5, 6, 7}) {
    Theme t = all[i].theme;
    t.layers = default_theme().layers;
    EXPECT_EQ(t, default_theme()) << all[i].name << " keeps the default theme-level fields";
  }
}

}  // namespace
}  // namespace vl::themes
