// Bible files: the read-only, defensive open, the reading of a file's
// description and the check that a downloaded file must pass.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "core/sqlite.h"
#include "lib/bible_state.h"

namespace vl::bible {

inline constexpr const char* kNotAValidBible = "The downloaded file is not a valid Bible";

// Read-only, never created, no SQLite-level mutex; defensive mode on and
// triggers, views and trusted schema off. Also used for crossrefs.sqlite.
Result<sqlite::Connection> open_bible_readonly(const std::filesystem::path& path);

// From an English language name ("Malayalam", any case) to its two-letter code;
// "" for every other name.
std::string language_code(std::string_view language_name);

// The version described by the file's meta row, with a new handle; none when
// the file cannot serve as a Bible (the reason is not reported).
std::optional<InstalledBible> read_bible_file(const std::filesystem::path& path, bool removable);

// Nothing when the file is a usable Bible, else kNotAValidBible.
Status validate_bible_file(const std::filesystem::path& path);

}  // namespace vl::bible
