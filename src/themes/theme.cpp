/*
 * Builds the default records and the starter layers from which ready-made themes are put together.
 * Each builder starts from a default Layer and changes only the fields that matter for its role.
 * starter_text_group combines the others: it makes the text layers, adds a box if the style has
 * one, and passes them as members to starter_group. The ids are fixed or come from the caller;
 * nothing here checks that they are unique.
 */
#include "themes/theme.h"

#include <utility>

namespace vl::themes {
namespace {

void place(Layer& layer, Rect rect) {
  layer.x = rect.x;
  layer.y = rect.y;
  layer.w = rect.w;
  layer.h = rect.h;
}

}  // namespace

Theme default_theme() {
  Theme theme;
  theme.layers.push_back(starter_text_group({5, 4, 90, 92}, 0));
  return theme;
}

Background default_background() { return Background{}; }

Layer default_layer() { return Layer{}; }

Layer starter_text_layer(std::string id, std::string kind) {
  Layer layer;
  layer.id = std::move(id);
  layer.kind = std::move(kind);
  layer.size_mode = "auto";
  layer.fill_mode = "none";
  // The test reads layer.kind because the parameter kind has already been moved from.
  if (layer.kind == "translit") {
    layer.opacity = 80;
    layer.scale = 62;
  } else if (layer.kind == "reference") {
    layer.opacity = 85;
    layer.scale = 50;
  }
  return layer;
}

Layer starter_group(std::string name, Rect rect, std::vector<Layer> members) {
  Layer group;
  group.id = "g1";
  group.name = std::move(name);
  group.kind = "group";
  place(group, rect);
  group.size_mode = "auto";
  group.fill_mode = "none";
  group.children = std::move(members);
  return group;
}

Layer starter_box(std::string fill, std::optional<std::string> fill2, std::int64_t angle, std::int64_t fill_opacity,
                  std::int64_t radius) {
  Layer box;
  box.id = "b1";
  box.name = "Box";
  box.kind = "shape";
  // fill2 decides the mode here, before its text is moved out below. Without it the box is solid
  // and keeps the default second colour of Layer.
  box.fill_mode = fill2 ? "gradient" : "solid";
  box.fill = std::move(fill);
  if (fill2) box.fill2 = std::move(*fill2);
  box.angle = angle;
  box.fill_opacity = fill_opacity;
  box.radius = radius;
  box.box_shadow = "soft";
  return box;
}

// The padding goes with the box: 4 for style 1, 3 for style 2, 2.5 for style 3, and 0 without a
// box. A style outside 1 to 3 gives the bare group. The box is the last member wherever there is
// one.
Layer starter_text_group(Rect rect, int style) {
  std::vector<Layer> members;
  double pad = 0;
  if (style == 3) {
    Layer reference = starter_text_layer("t3", "reference");
    // Overrides the usual look of a reference, so opacity 85 becomes 100 and scale 50 becomes 45.
    reference.color = "#ffe066";
    reference.opacity = 100;
    reference.scale = 45;
    members.push_back(std::move(reference));
    members.push_back(starter_text_layer("t1", "lyrics"));
    members.push_back(starter_text_layer("t2", "translit"));
    members.push_back(starter_box("#0b1d3a", "#16427a", 90, 92, 14));
    pad = 2.5;
  } else {
    members.push_back(starter_text_layer("t1", "lyrics"));
    members.push_back(starter_text_layer("t2", "translit"));
    members.push_back(starter_text_layer("t3", "reference"));
    if (style == 1) {
      members.push_back(starter_box("#000000", std::nullopt, 180, 55, 30));
      pad = 4;
    } else if (style == 2) {
      members.push_back(starter_box("#000000", "#1b2a49", 160, 78, 20));
      pad = 3;
    }
  }
  Layer group = starter_group("Text", rect, std::move(members));
  group.pad = pad;
  return group;
}

Layer starter_widget_layer(std::string id, std::string kind, Rect rect, double size, std::int64_t weight,
                           std::string align) {
  Layer layer;
  layer.id = std::move(id);
  layer.kind = std::move(kind);
  place(layer, rect);
  // size_mode keeps its default "fixed", the mode this size belongs to. Weight and alignment are
  // set too, so the widget does not follow the theme for them.
  layer.size = size;
  layer.weight = weight;
  layer.align = std::move(align);
  layer.fill_mode = "none";
  return layer;
}

}  // namespace vl::themes
