// The one check every stored or handed-out theme passes. It stops at the first
// fault with a message for the operator and otherwise returns the theme
// normalised: colours trimmed and lower-cased, blank optional colours absent,
// layer names trimmed and in NFC, layer texts in NFC. Nothing is logged.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "themes/theme.h"

namespace vl::themes {

inline constexpr std::size_t kMaxThemeLayers = 60;  // group members counted
inline constexpr std::size_t kMaxGroupMembers = 8;

Result<Theme> validate_theme(Theme theme);

// The pieces validate_theme is made of.

// Checks the values that are present: font, weight, alignment, vertical position, shadow.
Status validate_text_style(const std::optional<std::string>& font, std::optional<std::int64_t> weight,
                           const std::optional<std::string>& align, const std::optional<std::string>& valign,
                           const std::optional<std::string>& shadow);
// "#" and six hex digits after trimming and lower-casing; nothing when invalid.
std::optional<std::string> normalize_colour(std::string_view text);
// Absent or blank becomes absent; otherwise the colour rule, or
// "Choose a valid {label} colour.".
Result<std::optional<std::string>> normalize_optional_colour(const std::optional<std::string>& text,
                                                             std::string_view label);
// A finite value from min to max, both included, or "{label} must be between {min} and {max}.".
Status check_range(double value, double min, double max, std::string_view label);
// An exact match of one of the words, or "Unknown {label}.".
Status check_one_of(std::string_view text, std::span<const std::string_view> words, std::string_view label);
inline Status check_one_of(std::string_view text, std::initializer_list<std::string_view> words,
                           std::string_view label) {
  return check_one_of(text, std::span(words.begin(), words.size()), label);
}
Status validate_background(Background& background);
// The layer itself plus its members, to any depth.
std::size_t count_layers(const Layer& layer);
Status validate_layer(Layer& layer, bool in_group);
// The layer's id, then its members' ids, depth first.
void collect_layer_ids(const Layer& layer, std::vector<std::string_view>& ids);

}  // namespace vl::themes
