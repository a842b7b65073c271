// The one rule of the web processes for files on disk: a file: URL may be
// loaded when it names a file of the media folder, and nothing else.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace vl::web_extension {

// Fixed once, when the extension starts in a web process.
void set_media_folder(std::filesystem::path folder);
const std::filesystem::path& media_folder();

// The real path of the file a file: URI names, when it is a file of the media
// folder (symbolic links followed); nothing otherwise.
std::optional<std::string> media_file_of(const char* uri);

// The media player reads files itself, not through the page's requests: its
// file source for file: URIs is replaced by one that reads only media files.
// False when it could not be.
bool guard_media_player();

}  // namespace vl::web_extension
