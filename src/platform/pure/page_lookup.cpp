/*
 * Maps a request path to the key of a file: the path is decoded and normalised, then several
 * candidate keys are tried in order. A path that is malformed or matches nothing gets the start
 * page, if there is one.
 */
#include "platform/pure/page_lookup.h"

#include "platform/pure/embedded_files.h"

namespace vl {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    // Both digits must be there: "%4" fails, while "%41" gives 4 * 16 + 1 = 65, the letter A.
    if (i + 2 >= s.size()) return std::nullopt;
    int hi = hex_value(s[i + 1]), lo = hex_value(s[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

}  // namespace

std::optional<std::string> page_key(std::string_view request_path) {
  // Decoding comes before the split, so an escaped ".." or "/" is treated like a plain one. It is
  // done once only: "%252e" stays "%2e".
  auto decoded = percent_decode(request_path);
  if (!decoded) return std::nullopt;
  std::string_view path = *decoded;
  if (path.find('\0') != std::string_view::npos) return std::nullopt;
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (path.empty()) return "/index.html";

  std::string key;
  size_t start = 0;
  // The last part ends at the path's size, so `start` then passes it and the loop stops.
  // "js//./main.js" gives "/js/main.js".
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") {
      key += '/';
      key += part;
    }
    start = end + 1;
  }
  // Reached when only dropped parts were left, as with "/./".
  if (key.empty()) return "/index.html";
  return key;
}

std::optional<std::string> resolve_page(std::string_view request_path,
                                        const std::function<bool(std::string_view)>& exists) {
  auto key = page_key(request_path);
  if (key) {
    for (std::string candidate : {*key, *key + ".html", *key + "/index.html"})
      if (exists(candidate)) return candidate;
  }
  // Also the answer when `page_key` refused the path.
  if (exists("/index.html")) return "/index.html";
  return std::nullopt;
}

std::optional<std::string> resolve_embedded_page(std::string_view request_path) {
  return resolve_page(request_path, [](std::string_view k) { return find_embedded(k) != nullptr; });
}

}  // namespace vl
