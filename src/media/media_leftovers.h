// The start's tidying of the media library, before any command runs. Only one
// program runs per application-data folder (the set-up step's lock), so
// whatever an import, a delete or a write left here belongs to a run that has
// ended.
#pragma once
#include <filesystem>

#include "core/sqlite.h"
#include "lib/file_system.h"

namespace vl::media {

// All three below, rows first. Never fails.
void tidy_media_library(sqlite::Connection& db, const std::filesystem::path& media_dir,
                        FileSystem& fs = real_file_system());

// Deletes the temporary copies of interrupted imports (".import-...") and of
// interrupted durable writes ("....part"). Folders are left alone.
void remove_import_leftovers(const std::filesystem::path& media_dir);

// Deletes every row without a library file (an import that an older release
// left half done) as delete_media_row does.
void remove_rows_without_file(sqlite::Connection& db, const std::filesystem::path& media_dir,
                              FileSystem& fs = real_file_system());

// Deletes library files ("{id}.{ext}", "{id}-thumb.jpg") that no row names: a
// cut-short import's copy under its final name, a delete whose removal failed.
// Any other file stays; nothing goes when the rows cannot be read.
void remove_unlisted_library_files(sqlite::Connection& db, const std::filesystem::path& media_dir);

}  // namespace vl::media
