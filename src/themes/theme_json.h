// The one JSON form of a theme: what the themes table stores, what the theme
// commands answer and take, and what a theme file's header carries.
//
// Writing puts every key of every record in a fixed order, compactly; floats
// read back bit for bit. Reading starts from the defaults, takes the known keys
// with values of the right kind, skips unknown keys, and refuses the whole theme
// on the first wrong value. It checks kinds only: validate_theme checks values.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"
#include "themes/theme.h"

namespace vl::themes {

// Nesting a stored theme text may have. A theme itself needs six levels (theme,
// layers, layer, children, member, its empty children); the rest is room for
// members the reader skips.
inline constexpr std::size_t kMaxThemeJsonDepth = 16;
// Layers, group members included, past which the reader stops counting: a
// small multiple of what validation allows, so a hostile text is refused
// before it takes memory.
inline constexpr std::size_t kMaxLayersRead = 4 * 60;

// The theme's JSON text. Cannot fail; a non-finite float is written as null.
std::string serialize_theme(const Theme& theme);
// Appends the same text to out.
void write_theme(std::string& out, const Theme& theme);
// The same form as a JSON value, for command results: its dump is the text above.
OJson theme_json_value(const Theme& theme);
// A stored theme as the theme commands answer it: {"id", "name", "theme"}.
OJson theme_row_json_value(const ThemeRow& row);

// A theme from a JSON value that the command layer has already parsed (a key
// repeated in the call's text has already kept its last value). The error is
// the reader's complaint.
Result<Theme> deserialize_theme_value(const Json& value);
// A theme from JSON text (the stored column, a theme file's header): exactly
// one value with only white space around it, no key named twice in an object,
// nested at most kMaxThemeJsonDepth levels.
Result<Theme> deserialize_theme_text(std::string_view text);

}  // namespace vl::themes

namespace vl {
// A `theme` command argument, read as above.
template <> struct JsonReader<themes::Theme> {
  static Result<themes::Theme> read(const Json& v) { return themes::deserialize_theme_value(v); }
};
}  // namespace vl
