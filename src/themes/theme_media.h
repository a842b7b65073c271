// Which library files a theme shows. Themes name media ids without a foreign
// key, so the media library asks here before a file is deleted.
#pragma once
#include <cstdint>

#include "core/result.h"
#include "core/sqlite.h"
#include "themes/theme.h"

namespace vl::themes {

// Whether the theme shows the file: as its picture background, or in a
// picture layer (inside groups too).
bool theme_uses_media(const Theme& theme, std::int64_t media_id);

// How many stored themes show the file. A stored theme that cannot be read or
// fails validation is shown as the default theme, so it shows none. SQLite errors
// are returned unmarked. The caller holds the events store.
Result<std::int64_t> count_themes_using_media(sqlite::Connection& db, std::int64_t media_id);

}  // namespace vl::themes
