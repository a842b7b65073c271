// The theme exchange file (extension "vltheme"): the magic "VLTHEME1", the
// header's length H as four little-endian bytes, the header (one JSON object),
// then the pictures' bytes one after another in the header's order, and
// nothing more. In the file, the background's and the image layers' media ids
// are indexes into the header's pictures.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "themes/theme.h"

namespace vl::themes {

inline constexpr std::string_view kThemeFileMagic = "VLTHEME1";
inline constexpr std::size_t kThemeFilePrefix = 12;  // the magic and H
inline constexpr std::size_t THEME_FILE_MAX_PICTURES = 20;
inline constexpr std::uint64_t THEME_FILE_MAX_BYTES = 209'715'200;  // the whole file
inline constexpr std::uint64_t THEME_FILE_MAX_HEADER = 1'048'576;   // H, as import accepts it

struct Picture {
  std::string name;  // its display name in the library that exported it
  std::uint64_t bytes = 0;

  bool operator==(const Picture&) const = default;
};

struct Header {
  std::string format = "vltheme";
  std::uint32_t version = 1;
  std::string name;
  Theme theme;
  std::vector<Picture> pictures;

  bool operator==(const Header&) const = default;
};

// An absolute path, without NUL, whose last component has the extension
// "vltheme" in any case (a name whose only "." is its first character has
// none). Else "Choose a .vltheme file.". Only the text is looked at.
Result<std::string> check_theme_path(std::string_view path);

// "This is not a valid theme file.": the one answer to every fault of a file's
// structure.
std::unexpected<Error> invalid_theme_file_error();

// The header as compact JSON, keys in their fixed order.
std::string write_header(const Header& header);

// The first 12 bytes of a file: the magic and H.
std::string write_prefix(std::uint32_t header_length);

// The header from its bytes: exactly one JSON object with only white space
// around it; format, version (0 to 2^32-1), name, theme and pictures each
// exactly once, other keys skipped; each picture a name and bytes (0 to
// 2^64-1). The nesting is bounded before anything is read recursively. The
// error says what was wrong (callers answer invalid_theme_file_error()).
Result<Header> read_header(std::string_view bytes);

}  // namespace vl::themes
