/*
 * Turns a path sent by a page into a file URL, after resolving it and the media folder to real
 * paths and checking that one lies below the other. Every refusal gives the same message, whatever
 * the reason.
 */
#include "platform/pure/media_path.h"

#include <algorithm>
#include <system_error>

#include "core/text.h"

namespace vl {
namespace fs = std::filesystem;

namespace {

std::string refused(std::string_view path) {
  return "Not a file in the media folder: " + text::excerpt(path);
}

// Compares whole path parts, not text, so "/media2/a.mp4" is not inside "/media". The folder
// itself does not count as inside.
bool inside(const fs::path& file, const fs::path& folder) {
  auto f = file.begin(), d = folder.begin();
  for (; d != folder.end(); ++d, ++f) {
    if (d->empty()) continue;  // trailing separator of the folder
    if (f == file.end() || *f != *d) return false;
  }
  return f != file.end();
}

}  // namespace

std::string file_url(const fs::path& absolute) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "file://";
  for (unsigned char c : absolute.string()) {
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                c == '.' || c == '_' || c == '~' || c == '/';
    if (keep) {
      out += static_cast<char>(c);
    } else {
      // A space, 0x20, becomes "%20". The unsigned char keeps the index in range for bytes above
      // 127.
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

Result<std::string> media_file_url(std::string_view path, const fs::path& media_dir) {
  return file_url(VL_TRY(media_file_path(path, media_dir)));
}

Result<fs::path> media_file_path(std::string_view path, const fs::path& media_dir) {
  fs::path p(path);
  if (path.empty() || !p.is_absolute()) return fail(refused(path));
  if (std::any_of(p.begin(), p.end(), [](const fs::path& part) { return part == ".."; })) return fail(refused(path));

  std::error_code ec;
  fs::path folder = fs::canonical(media_dir, ec);
  if (ec) return fail(refused(path));
  // Both sides are resolved, since either may run through a symbolic link. The check and the
  // answer use this path, not the one asked for.
  fs::path real = fs::canonical(p, ec);
  if (ec) return fail(refused(path));
  if (!fs::is_regular_file(real, ec) || !inside(real, folder)) return fail(refused(path));
  return real;
}

}  // namespace vl
