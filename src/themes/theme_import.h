// import_theme: a theme file read and checked, its pictures added to the media
// library and the theme stored under the file's name.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/result.h"
#include "lib/dbs.h"

namespace vl::themes {

// All or nothing. The file, the theme, its name and whatever can be told of
// each picture from the file are checked before anything is written; the
// pictures are then copied into the media folder without the events store,
// and their rows and the theme are added in one transaction. On any failure
// the copies and rows of this import are gone again. Messages name the
// picture as the file gives it. The system's errors while writing a picture
// are marked for the log.
Result<std::int64_t> import_theme_file(Dbs& dbs, std::string_view path);

}  // namespace vl::themes
