// The layered slide design: a theme's text style, transition, background and
// layers, with their defaults and the builders of the starter layers.
//
// Positions and sizes are percent of the screen; fixed font sizes, padding and
// gaps percent of its height; pixel values (radius, border) are for a screen
// 1080 pixels high. The records are plain values: copied, compared, replaced.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vl::themes {

// A theme's own background. Member initialisers are the defaults.
struct Background {
  std::string mode = "inherit";  // "inherit", "color", "gradient", "image"
  std::string color = "#000000";
  std::string color2 = "#16427a";
  std::int64_t angle = 180;
  std::optional<std::int64_t> media_id;  // a media library id, never checked against it
  std::string fit = "cover";
  std::int64_t dim = 0;

  bool operator==(const Background&) const = default;
};

// One layer; a "group" holds members in `children`. Member initialisers are the
// defaults (kind "shape", empty id). Optional style fields follow the theme when
// absent.
struct Layer {
  std::string id;
  std::string name;
  std::string kind = "shape";
  bool visible = true;
  bool locked = false;
  double x = 10;
  double y = 10;
  double w = 20;
  double h = 20;
  std::int64_t opacity = 100;
  std::int64_t rotation = 0;
  std::optional<std::string> font;
  std::optional<std::int64_t> weight;
  std::optional<std::string> color;
  std::optional<std::string> align;
  std::optional<std::string> valign;
  std::optional<std::string> shadow;
  std::optional<double> line_height;
  std::string size_mode = "fixed";
  double size = 6;
  bool shrink = true;
  std::int64_t scale = 100;
  std::string fill_mode = "solid";
  std::string fill = "#1c6dd0";
  std::string fill2 = "#0b1d3a";
  std::int64_t angle = 180;
  std::int64_t fill_opacity = 100;
  std::int64_t radius = 0;
  std::optional<std::string> border_color;
  std::int64_t border_width = 0;
  std::string border_style = "solid";
  std::string box_shadow = "none";
  double pad = 0;
  std::string text;
  std::string layout = "row";
  bool hide_when_empty = true;
  std::string shape = "rectangle";
  std::optional<std::int64_t> media_id;
  std::string fit = "contain";
  std::string clock_format = "24h";
  bool show_seconds = false;
  std::string source = "item";
  std::string next_lines = "full";
  std::string direction = "column";
  double gap = 1;
  std::int64_t grow = 1;
  std::vector<Layer> children;

  bool operator==(const Layer&) const = default;
};

// A theme. `Theme{}` has no layers; `default_theme()` is the default record.
struct Theme {
  std::string font = "sans";
  std::int64_t weight = 500;
  std::string color = "#ffffff";
  std::string align = "center";
  std::string shadow = "soft";
  double line_height = 1.5;
  std::string transition = "fade";
  std::int64_t transition_ms = 250;
  Background background;
  std::vector<Layer> layers;

  bool operator==(const Theme&) const = default;
};

// One stored theme: its row id, its name as stored, and the theme.
struct ThemeRow {
  std::int64_t id = 0;
  std::string name;
  Theme theme;

  bool operator==(const ThemeRow&) const = default;
};

// A layer's box, percent of the screen.
struct Rect {
  double x, y, w, h;
};

Theme default_theme();
Background default_background();
Layer default_layer();

// The default layer with the id and kind, sized to fit ("auto") and unfilled;
// translit and reference get the softer, smaller look they have in every theme.
Layer starter_text_layer(std::string id, std::string kind);
// A group "g1" at the rectangle, sized to fit and unfilled, holding the members.
Layer starter_group(std::string name, Rect rect, std::vector<Layer> members);
// The backdrop box "b1" of a group: a gradient when a second colour is given.
Layer starter_box(std::string fill, std::optional<std::string> fill2, std::int64_t angle, std::int64_t fill_opacity,
                  std::int64_t radius);
// The group "Text" of lyrics, transliteration and reference; style 0 is bare,
// 1 to 3 add a box (style 3 puts the reference first).
Layer starter_text_group(Rect rect, int style);
// A fixed-size, unfilled layer for a clock, timer, title or next slide.
Layer starter_widget_layer(std::string id, std::string kind, Rect rect, double size, std::int64_t weight,
                           std::string align);

}  // namespace vl::themes
