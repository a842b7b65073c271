// The only way a page gets the address of a media file: a file:// URL, handed
// out only for files whose resolved real path lies inside the media folder. The
// web processes check every file:// load against the same rule.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"

namespace vl {

// Refuses relative paths, any ".." part, missing files, folders, and paths whose
// real path (symbolic links followed) leaves the media folder.
Result<std::string> media_file_url(std::string_view path, const std::filesystem::path& media_dir);

// The same check; answers the file's real path.
Result<std::filesystem::path> media_file_path(std::string_view path, const std::filesystem::path& media_dir);

// "file://" + the absolute path, percent-encoded except unreserved characters and "/".
std::string file_url(const std::filesystem::path& absolute);

}  // namespace vl
