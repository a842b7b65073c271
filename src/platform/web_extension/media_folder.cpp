#include "platform/web_extension/media_folder.h"

#include <glib.h>

#include "platform/pure/media_path.h"

namespace vl::web_extension {
namespace {

std::filesystem::path g_folder;  // empty: no file is a media file

}  // namespace

void set_media_folder(std::filesystem::path folder) { g_folder = std::move(folder); }

const std::filesystem::path& media_folder() { return g_folder; }

std::optional<std::string> media_file_of(const char* uri) {
  if (g_folder.empty() || !uri) return std::nullopt;
  // Local paths only: no other host, no fragment, escapes decoded.
  gchar* path = g_filename_from_uri(uri, nullptr, nullptr);
  if (!path) return std::nullopt;
  auto real = media_file_path(path, g_folder);
  g_free(path);
  if (!real) return std::nullopt;
  return real->string();
}

}  // namespace vl::web_extension
