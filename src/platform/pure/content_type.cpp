/*
 * Picks a content type from the last part of a path: the text after its last dot is lowercased and
 * looked up in a fixed table.
 */
#include "platform/pure/content_type.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace vl {
namespace {

struct TypeEntry {
  std::string_view extension;
  std::string_view type;
};

constexpr TypeEntry kTypes[] = {
    {"html", "text/html; charset=utf-8"},
    {"htm", "text/html; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"bmp", "image/bmp"},
    {"ico", "image/x-icon"},
    {"woff2", "font/woff2"},
    {"woff", "font/woff"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"txt", "text/plain; charset=utf-8"},
    {"md", "text/plain; charset=utf-8"},
    {"wasm", "application/wasm"},
};

}  // namespace

std::string_view content_type_for(std::string_view path) {
  // The folders are cut off first, so that a dot in a folder name does not count: "/v1.2/LICENSE"
  // has no extension and is plain text. A name whose only dot comes first, such as ".notes", is
  // treated the same way.
  auto slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = name.find_last_of('.');
  // Files without an extension are licence and notice texts.
  if (dot == std::string_view::npos || dot == 0) return "text/plain; charset=utf-8";
  std::string ext(name.substr(dot + 1));
  // The table holds lower case only, so "LOGO.PNG" is looked up as "png". An unsigned char keeps
  // bytes above 127 valid for `tolower`.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto& t : kTypes)
    if (t.extension == ext) return t.type;
  return "application/octet-stream";
}

}  // namespace vl
