/*
 * Checks a theme field by field and rewrites colours, names and texts to their stored form on the
 * way. validate_theme handles the theme's own style and background, then counts the layers,
 * validates each one with its members, and last compares the ids across the whole theme. The small
 * checks return a Status that VL_CHECK passes on, so the order of the calls decides which message
 * the operator sees when several values are wrong.
 */
#include "themes/theme_validate.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/text.h"

namespace vl::themes {
namespace {

constexpr std::size_t kMaxFontChars = 80;
constexpr std::size_t kMaxLayerNameChars = 40;
constexpr std::size_t kMaxLayerTextChars = 500;
constexpr std::size_t kMaxLayerIdBytes = 32;
// Rounding of positions set by dragging must not push a layer off the screen.
constexpr double kScreenEdgeTolerance = 100.01;

// Counts code points, not bytes: next_char moves i forward itself, so the loop has no step of its
// own. A letter followed by a combining accent counts as two.
std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) text::next_char(s, i);
  return n;
}

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// Characters that could break out of a CSS font-family value or markup.
bool is_forbidden_in_font(char32_t c) {
  switch (c) {
    case U'"': case U'\'': case U'\\': case U';': case U'{': case U'}': case U'<': case U'>':
      return true;
    default:
      return false;
  }
}

// Trimming serves only the test for a blank name; the font is kept exactly as given, outer spaces
// included. The length limit counts those spaces too.
Status check_font(const std::string& font) {
  if (text::trim_view(font).empty() || char_count(font) > kMaxFontChars) return fail("Unknown font.");
  for (std::size_t i = 0; i < font.size();) {
    char32_t c = text::next_char(font, i);
    if (is_control(c) || is_forbidden_in_font(c)) return fail("Unknown font.");
  }
  return {};
}

// Only ASCII passes, so the byte limit is also a character limit. The empty id needs its own test
// because all_of is true for an empty range.
bool is_valid_layer_id(std::string_view id) {
  if (id.empty() || id.size() > kMaxLayerIdBytes) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

// Replaces the colour only on success; a failing one is left as it was.
Status normalize_required_colour(std::string& colour, std::string_view message) {
  auto normalized = normalize_colour(colour);
  if (!normalized) return fail(std::string(message));
  colour = std::move(*normalized);
  return {};
}

// Group members skip the position ranges, yet every number stored must be one
// that the writer can put into JSON and read back.
Status check_finite(double value, std::string_view label) {
  if (!std::isfinite(value)) return fail(fmt::format("{} must be a number.", label));
  return {};
}

// Only a layer outside a group is held to the screen; a member's numbers may be negative or above
// 100.
Status validate_position(const Layer& layer, bool in_group) {
  if (in_group) {
    VL_CHECK(check_finite(layer.x, "A layer: left"));
    VL_CHECK(check_finite(layer.y, "A layer: top"));
    VL_CHECK(check_finite(layer.w, "A layer: width"));
    return check_finite(layer.h, "A layer: height");
  }
  VL_CHECK(check_range(layer.x, 0, 100, "A layer: left"));
  VL_CHECK(check_range(layer.y, 0, 100, "A layer: top"));
  VL_CHECK(check_range(layer.w, 0.5, 100, "A layer: width"));
  VL_CHECK(check_range(layer.h, 0.5, 100, "A layer: height"));
  // Each value can be in range while the sum is not: left 60 with width 40.005 gives 100.005 and
  // passes, width 40.02 gives 100.02 and fails. Left 100 passes its own range but fails here, as
  // the width is at least 0.5.
  if (layer.x + layer.w > kScreenEdgeTolerance || layer.y + layer.h > kScreenEdgeTolerance) {
    return fail("A layer must stay inside the screen.");
  }
  return {};
}

constexpr std::string_view kLayerKinds[] = {"group", "lyrics", "translit", "reference", "title", "next",
                                            "clock", "timer",  "text",     "image",     "shape"};
constexpr std::string_view kFits[] = {"cover", "contain", "stretch"};
constexpr std::string_view kShadows[] = {"none", "soft", "strong"};

}  // namespace

// Lower-casing comes first, so the loop need only accept a to f: " #FFAA00" becomes "#ffaa00". The
// short form "#fff" has four characters and is refused.
std::optional<std::string> normalize_colour(std::string_view text) {
  std::string colour = text::ascii_lower(text::trim_view(text));
  if (colour.size() != 7 || colour[0] != '#') return std::nullopt;
  for (std::size_t i = 1; i < colour.size(); ++i) {
    char c = colour[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  }
  return colour;
}

// An absent colour is a success here, so callers must tell an empty optional from an error.
Result<std::optional<std::string>> normalize_optional_colour(const std::optional<std::string>& text,
                                                             std::string_view label) {
  if (!text || text::is_blank(*text)) return std::optional<std::string>();
  auto colour = normalize_colour(*text);
  if (!colour) return fail(fmt::format("Choose a valid {} colour.", label));
  return colour;
}

Status check_range(double value, double min, double max, std::string_view label) {
  if (std::isfinite(value) && value >= min && value <= max) return {};
  return fail(fmt::format("{} must be between {} and {}.", label, min, max));
}

// Case and spaces count: "Left" is not "left".
Status check_one_of(std::string_view text, std::span<const std::string_view> words, std::string_view label) {
  if (std::find(words.begin(), words.end(), text) != words.end()) return {};
  return fail(fmt::format("Unknown {}.", label));
}

// Shared by the theme, which passes no vertical position, and its layers. An absent value is
// skipped, not replaced by a default.
Status validate_text_style(const std::optional<std::string>& font, std::optional<std::int64_t> weight,
                           const std::optional<std::string>& align, const std::optional<std::string>& valign,
                           const std::optional<std::string>& shadow) {
  if (font) VL_CHECK(check_font(*font));
  if (weight && *weight != 400 && *weight != 500 && *weight != 700) return fail("Unknown font weight.");
  if (align) VL_CHECK(check_one_of(*align, {"left", "center", "right"}, "alignment"));
  if (valign) VL_CHECK(check_one_of(*valign, {"top", "middle", "bottom"}, "vertical position"));
  if (shadow) VL_CHECK(check_one_of(*shadow, kShadows, "shadow"));
  return {};
}

// Both colours, the angle and the fit are checked whatever the mode, so a plain colour background
// with a bad second colour is refused too.
Status validate_background(Background& bg) {
  VL_CHECK(check_one_of(bg.mode, {"inherit", "color", "gradient", "image"}, "background"));
  VL_CHECK(normalize_required_colour(bg.color, "Choose a valid background colour."));
  VL_CHECK(normalize_required_colour(bg.color2, "Choose a valid background colour."));
  VL_CHECK(check_range(static_cast<double>(bg.angle), 0, 360, "Gradient angle"));
  VL_CHECK(check_one_of(bg.fit, kFits, "fit option"));
  return check_range(static_cast<double>(bg.dim), 0, 80, "Dimming");
}

// A group with three members counts as 4. The walk has no depth limit because it runs before
// validate_layer refuses nested groups.
std::size_t count_layers(const Layer& layer) {
  std::size_t n = 1;
  for (const Layer& member : layer.children) n += count_layers(member);
  return n;
}

// The views point into the layers' own strings, so the layers must stay alive and unchanged while
// the list is in use.
void collect_layer_ids(const Layer& layer, std::vector<std::string_view>& ids) {
  ids.push_back(layer.id);
  for (const Layer& member : layer.children) collect_layer_ids(member, ids);
}

// Every field is checked whatever the layer's kind, so a text layer with an unknown shape fails.
// The layer is changed in place and may be partly normalised when an error is returned;
// validate_theme works on its own copy, so its caller gets either a whole theme or an error.
Status validate_layer(Layer& layer, bool in_group) {
  auto range = [](auto value, double min, double max, std::string_view label) {
    return check_range(static_cast<double>(value), min, max, label);
  };
  if (!is_valid_layer_id(layer.id)) return fail("Invalid layer id.");
  VL_CHECK(check_one_of(layer.kind, kLayerKinds, "layer type"));
  if (in_group && layer.kind == "group") return fail("A group can only hold text, shapes and pictures.");
  // Cleaned before it is counted, so outer spaces do not use up the limit.
  layer.name = text::clean(layer.name);
  if (char_count(layer.name) > kMaxLayerNameChars) return fail("A layer name is limited to 40 characters.");
  VL_CHECK(validate_position(layer, in_group));
  VL_CHECK(range(layer.opacity, 0, 100, "Opacity"));
  VL_CHECK(range(layer.rotation, -180, 180, "Rotation"));
  VL_CHECK(validate_text_style(layer.font, layer.weight, layer.align, layer.valign, layer.shadow));
  layer.color = VL_TRY(normalize_optional_colour(layer.color, "text"));
  if (layer.line_height) VL_CHECK(range(*layer.line_height, 1, 2.5, "Line spacing"));
  VL_CHECK(check_one_of(layer.size_mode, {"auto", "fixed"}, "size option"));
  VL_CHECK(range(layer.size, 1, 40, "Text size"));
  VL_CHECK(range(layer.scale, 20, 200, "Text size"));
  VL_CHECK(check_one_of(layer.fill_mode, {"none", "solid", "gradient"}, "fill"));
  VL_CHECK(normalize_required_colour(layer.fill, "Choose a valid fill colour."));
  VL_CHECK(normalize_required_colour(layer.fill2, "Choose a valid fill colour."));
  VL_CHECK(range(layer.angle, 0, 360, "Gradient angle"));
  VL_CHECK(range(layer.fill_opacity, 0, 100, "Fill opacity"));
  VL_CHECK(range(layer.radius, 0, 200, "Corner radius"));
  layer.border_color = VL_TRY(normalize_optional_colour(layer.border_color, "border"));
  VL_CHECK(range(layer.border_width, 0, 20, "Border width"));
  VL_CHECK(check_one_of(layer.border_style, {"solid", "dashed"}, "border style"));
  VL_CHECK(check_one_of(layer.box_shadow, kShadows, "shadow"));
  VL_CHECK(range(layer.pad, 0, 20, "Padding"));
  // Counted as received, before NFC can join a letter and its accent into one character.
  if (char_count(layer.text) > kMaxLayerTextChars) return fail("Layer text is limited to 500 characters.");
  layer.text = text::nfc(layer.text);
  VL_CHECK(check_one_of(layer.layout, {"row", "column"}, "layout"));
  VL_CHECK(check_one_of(layer.shape, {"rectangle", "ellipse", "triangle", "line", "arrow"}, "shape"));
  VL_CHECK(check_one_of(layer.fit, kFits, "fit option"));
  VL_CHECK(check_one_of(layer.clock_format, {"24h", "12h"}, "clock format"));
  VL_CHECK(check_one_of(layer.source, {"item", "event"}, "title source"));
  VL_CHECK(check_one_of(layer.next_lines, {"full", "first"}, "next slide option"));
  VL_CHECK(check_one_of(layer.direction, {"column", "row"}, "direction"));
  VL_CHECK(range(layer.gap, 0, 10, "Gap"));
  VL_CHECK(range(layer.grow, 1, 10, "Width share"));
  // Together with the refusal of a group inside a group, this ends the recursion below at the
  // second level: a member that has children fails before they are visited. An empty group is
  // allowed.
  if (!layer.children.empty() && (layer.kind != "group" || in_group)) return fail("Only a group can hold layers.");
  if (layer.children.size() > kMaxGroupMembers) return fail("A group can hold at most 8 layers.");
  for (Layer& member : layer.children) VL_CHECK(validate_layer(member, true));
  return {};
}

Result<Theme> validate_theme(Theme theme) {
  VL_CHECK(validate_text_style(theme.font, theme.weight, theme.align, std::nullopt, theme.shadow));
  VL_CHECK(normalize_required_colour(theme.color, "Choose a valid text colour."));
  VL_CHECK(check_range(theme.line_height, 1, 2.5, "Line spacing"));
  VL_CHECK(check_one_of(theme.transition, {"none", "fade", "slide", "slideleft", "slideright", "zoom"}, "transition"));
  VL_CHECK(check_range(static_cast<double>(theme.transition_ms), 0, 3000, "Transition speed"));
  VL_CHECK(validate_background(theme.background));

  // Counted before the layers are validated, so an oversized theme is refused first. Six groups of
  // eight members make 54 layers, which leaves room for six more.
  std::size_t total = 0;
  for (const Layer& layer : theme.layers) total += count_layers(layer);
  if (total > kMaxThemeLayers) return fail("A theme can have at most 60 layers.");
  for (Layer& layer : theme.layers) VL_CHECK(validate_layer(layer, false));

  // Ids must differ across the whole theme, so a group member may not share one with a layer
  // outside its group. Sorting puts equal ids side by side, where adjacent_find sees them.
  std::vector<std::string_view> ids;
  ids.reserve(total);
  for (const Layer& layer : theme.layers) collect_layer_ids(layer, ids);
  std::sort(ids.begin(), ids.end());
  if (std::adjacent_find(ids.begin(), ids.end()) != ids.end()) return fail("Two layers have the same id.");
  return theme;
}

}  // namespace vl::themes
