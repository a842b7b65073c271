/*
 * Builds the ready-made themes once and hands out one shared, read-only list of them. Small
 * functions adapt the starter layers from theme.h, with_layers wraps the layers into a theme whose
 * other fields keep their defaults, and build_all pairs each theme with its name in the stored
 * order.
 */
#include "themes/builtin_themes.h"

#include <utility>

namespace vl::themes {
namespace {

Theme with_layers(std::vector<Layer> layers) {
  Theme theme;
  theme.layers = std::move(layers);
  return theme;
}

Theme lower_third() {
  Theme theme = with_layers({starter_text_group({4, 66, 92, 28}, 3)});
  theme.align = "left";
  theme.shadow = "none";
  return theme;
}

Theme lower_third_on_green() {
  Theme theme = lower_third();
  // A default background has the mode "inherit", so the mode has to be set along with the colour.
  theme.background.mode = "color";
  theme.background.color = "#00b140";
  return theme;
}

Theme side_panel() {
  Theme theme = with_layers({starter_text_group({3, 6, 42, 88}, 2)});
  theme.align = "left";
  return theme;
}

Theme bible_two_versions() {
  Layer group = starter_text_group({4, 8, 92, 84}, 0);
  group.pad = 3;
  // Replaces all three members that style 0 supplied, so this theme has no transliteration, and
  // the box comes last.
  group.children = {starter_text_layer("t1", "lyrics"), starter_text_layer("t3", "reference"),
                    starter_box("#000000", "#101c36", 180, 70, 24)};
  return with_layers({std::move(group)});
}

Theme songs_with_transliteration() {
  Layer group = starter_text_group({5, 6, 90, 88}, 0);
  // Style 0 orders its members t1, t2, t3, so index 1 is the transliteration; with style 3 it
  // would be the lyrics. The reference points into group, so the changes must come before group is
  // moved.
  Layer& translit = group.children.at(1);
  translit.color = "#ffe066";
  translit.scale = 60;
  translit.opacity = 100;
  return with_layers({std::move(group)});
}

Theme stage_display() {
  // The rows do not overlap: the top widgets span 3 to 11 percent of the height, the lyrics 14 to
  // 72 and the next slide 74 to 96.
  Layer lyrics = starter_group("Lyrics", {4, 14, 92, 58},
                               {starter_text_layer("t1", "lyrics"), starter_text_layer("t2", "translit")});
  Layer next = starter_widget_layer("n1", "next", {4, 74, 92, 22}, 4, 400, "left");
  next.text = "Next";
  next.valign = "top";
  return with_layers({std::move(lyrics), std::move(next),
                      starter_widget_layer("l1", "title", {28, 3, 44, 8}, 3.5, 500, "center"),
                      starter_widget_layer("l2", "clock", {78, 3, 19, 8}, 5, 700, "right"),
                      starter_widget_layer("l3", "timer", {3, 3, 20, 8}, 5, 700, "left")});
}

std::vector<BuiltinTheme> build_all() {
  return {
      {"Default", default_theme()},
      {"Boxed", with_layers({starter_text_group({8, 12, 84, 76}, 1)})},
      {"Lower third", lower_third()},
      {"Lower third on green screen", lower_third_on_green()},
      {"Side panel", side_panel()},
      {"Bible, two versions", bible_two_versions()},
      {"Songs with transliteration", songs_with_transliteration()},
      {"Stage display", stage_display()},
  };
}

}  // namespace

const std::vector<BuiltinTheme>& builtin_themes() {
  static const std::vector<BuiltinTheme> all = build_all();
  return all;
}

}  // namespace vl::themes
