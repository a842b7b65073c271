/*
 * Turns what a page asks of the file dialogs into checked native values: the options object into a
 * struct, an extension into a file pattern, and a chosen path into one that carries the wanted
 * extension.
 */
#include "platform/pure/dialog_options.h"

#include <algorithm>
#include <cctype>

#include "core/text.h"

namespace vl {

// Each letter becomes a pair of both cases and other characters stay as they are, so ".Mkv" gives
// "*.[mM][kK][vV]". One leading dot is dropped first.
std::string filter_pattern(const std::string& extension) {
  std::string_view ext = extension;
  if (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
  if (ext == "*") return "*";
  std::string p = "*.";
  for (char c : ext) {
    bool lower = c >= 'a' && c <= 'z', upper = c >= 'A' && c <= 'Z';
    if (lower || upper) {
      p += '[';
      p += lower ? c : static_cast<char>(c - 'A' + 'a');
      p += upper ? c : static_cast<char>(c - 'a' + 'A');
      p += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']') {
      // These characters have a meaning in patterns. "?" stands in for them and matches any one
      // character, so the filter is slightly wider than the extension.
      p += '?';
    } else {
      p += c;
    }
  }
  return p;
}

Result<std::filesystem::path> with_extension(const std::filesystem::path& chosen, std::string_view extension) {
  bool plain = !extension.empty() && extension.size() <= 16 &&
               std::all_of(extension.begin(), extension.end(), [](unsigned char c) { return std::isalnum(c); });
  if (!plain) return fail("Not a file extension: " + text::excerpt(extension));
  // A path ending in a separator has no file name and is refused too.
  if (!chosen.is_absolute() || !chosen.has_filename()) return fail("Not a file path: " + text::excerpt(chosen.string()));
  std::string suffix = "." + std::string(extension);
  const std::string& text = chosen.native();
  auto lower = [](unsigned char c) { return static_cast<char>(std::tolower(c)); };
  // The length check comes first, since the comparison starts that many characters before the end.
  // With "mp4", "/v/clip.MP4" stays as it is, while "/v/clip.v2" becomes "/v/clip.v2.mp4".
  bool has = text.size() >= suffix.size() &&
             std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                        [&](char a, char b) { return lower(a) == lower(b); });
  return has ? chosen : std::filesystem::path(text + suffix);
}

Result<DialogOptions> read_dialog_options(const Json& o) {
  DialogOptions out;
  // No options at all is valid and gives the defaults.
  if (o.is_null()) return out;
  if (!o.is_object()) return fail("dialog options must be an object");
  out.title = VL_TRY(optional_field<std::string>(o, "title")).value_or("");
  out.default_path = VL_TRY(optional_field<std::string>(o, "defaultPath"));
  out.multiple = VL_TRY(optional_field<bool>(o, "multiple")).value_or(false);
  out.directory = VL_TRY(optional_field<bool>(o, "directory")).value_or(false);
  auto filters = VL_TRY(optional_field<Json>(o, "filters"));
  if (filters) {
    if (!filters->is_array()) return fail("filters: expected a list");
    for (const auto& f : *filters) {
      DialogFilter filter;
      filter.name = VL_TRY(required_field<std::string>(f, "name"));
      filter.extensions = VL_TRY(required_field<std::vector<std::string>>(f, "extensions"));
      out.filters.push_back(std::move(filter));
    }
  }
  return out;
}

}  // namespace vl
