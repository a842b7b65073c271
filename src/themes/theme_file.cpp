/*
 * Converts a theme file's header to text and back, builds the fixed prefix that stands before it,
 * and checks the spelling of a path. Writing appends the JSON piece by piece, which is what fixes
 * the key order. Reading parses the whole text first, then takes the fields one at a time and
 * stops at the first that fails. The values of format and version and the number of pictures are
 * not judged here; ThemeFileReader::open does that once the header has been read.
 */
#include "themes/theme_file.h"

#include <filesystem>

#include "core/json.h"
#include "core/json_text.h"
#include "core/text.h"
#include "themes/theme_json.h"

namespace vl::themes {
namespace {

// One level for the header around the theme's own.
constexpr std::size_t kMaxHeaderDepth = kMaxThemeJsonDepth + 1;

Result<std::uint64_t> read_u64(const Json& v) {
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (v.is_number_integer() && v.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(v.get<std::int64_t>());
  return fail("invalid value: " + describe_json(v) + ", expected u64");
}

Result<Picture> read_picture(const Json& v) {
  Picture picture;
  picture.name = VL_TRY(required_field<std::string>(v, "name"));
  const Json* bytes = v.contains("bytes") ? &v.at("bytes") : nullptr;
  if (!bytes) return fail("missing field `bytes`");
  picture.bytes = VL_TRY(read_u64(*bytes));
  return picture;
}

}  // namespace

Result<std::string> check_theme_path(std::string_view path) {
  auto refuse = [] { return fail("Choose a .vltheme file."); };
  // The path is later opened through c_str(), which would end at the NUL and so name another file
  // than the one checked here.
  if (path.find('\0') != std::string_view::npos) return refuse();
  if (!std::filesystem::path(path).is_absolute()) return refuse();
  std::string_view last = path.substr(path.rfind('/') + 1);
  auto dot = last.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return refuse();
  std::string_view ext = last.substr(dot + 1);
  // "/a/My.VLTheme" gives "VLTheme" here, which matches once lowered. The UTF-8 test comes first,
  // so lower() is given only valid text.
  if (!text::is_utf8(ext) || text::lower(ext) != "vltheme") return refuse();
  return std::string(path);
}

std::unexpected<Error> invalid_theme_file_error() { return fail("This is not a valid theme file."); }

std::string write_header(const Header& header) {
  std::string out = "{\"format\":";
  out += json_text(OJson(header.format));
  out += ",\"version\":";
  out += std::to_string(header.version);
  out += ",\"name\":";
  out += json_text(OJson(header.name));
  out += ",\"theme\":";
  write_theme(out, header.theme);
  out += ",\"pictures\":[";
  for (std::size_t i = 0; i < header.pictures.size(); ++i) {
    if (i) out += ',';
    out += "{\"name\":";
    out += json_text(OJson(header.pictures[i].name));
    out += ",\"bytes\":";
    out += std::to_string(header.pictures[i].bytes);
    out += '}';
  }
  out += "]}";
  return out;
}

std::string write_prefix(std::uint32_t header_length) {
  std::string out(kThemeFileMagic);
  // Lowest byte first: 300 is 0x12C and is written as 2C 01 00 00.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((header_length >> shift) & 0xFF));
  return out;
}

Result<Header> read_header(std::string_view bytes) {
  // Only white space may stand around the value; the parser would pass over a
  // byte-order mark.
  if (bytes.starts_with("\xEF\xBB\xBF")) return fail("a byte-order mark before the header");
  auto value = VL_TRY(parse_json_strict(bytes, kMaxHeaderDepth));
  if (!value.is_object()) return fail("the header is not an object");
  Header header;
  header.format = VL_TRY(required_field<std::string>(value, "format"));
  header.version = VL_TRY(required_field<std::uint32_t>(value, "version"));
  header.name = VL_TRY(required_field<std::string>(value, "name"));
  // Tested first, because at() throws on an absent key.
  if (!value.contains("theme")) return fail("missing field `theme`");
  header.theme = VL_TRY(deserialize_theme_value(value.at("theme")));
  auto pictures = value.find("pictures");
  if (pictures == value.end() || !pictures->is_array()) return fail("`pictures` is not a list");
  // The cap limits only the reservation: a list of 1000 entries reserves 21 slots and grows as
  // they are read. A list that is too long is still returned, and the opener refuses it by its
  // size.
  header.pictures.reserve(std::min<std::size_t>(pictures->size(), THEME_FILE_MAX_PICTURES + 1));
  for (const auto& picture : *pictures) {
    if (!picture.is_object()) return fail("a picture is not an object");
    header.pictures.push_back(VL_TRY(read_picture(picture)));
  }
  return header;
}

}  // namespace vl::themes
