// export_theme: one stored theme and the pictures it shows, written as a
// theme file.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/result.h"
#include "lib/dbs.h"

namespace vl::themes {

// Writes the file through a new temporary file beside the path, synced and
// renamed over it, so an existing file is replaced whole or left as it was.
// The events store is held only while the theme and its pictures' rows are
// read; the pictures' bytes are streamed from their files into the new file.
// A picture whose row is missing or is not an image is left out and its
// references become null. Messages: "Choose a .vltheme file.", "Theme not
// found", "Could not read the picture \"{name}\".", "A theme file can hold at
// most 20 pictures.", "This theme's pictures are too large to export.";
// SQLite's and the file system's texts are marked for the log.
Status export_theme_file(Dbs& dbs, std::int64_t id, std::string_view path);

}  // namespace vl::themes
