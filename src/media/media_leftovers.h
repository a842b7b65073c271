// The start's tidying of the media library, before any command runs. Only one
// program runs per application-data folder (the set-up step's lock), so
// whatever an import or a delete left here belongs to a run that has ended.
// Files of the library are the operator's: a file that no row names (a store
// restored from an older copy, or a new one beside a full folder) is never
// deleted, and no new import may take its name.
#pragma once
#include <filesystem>

#include "core/sqlite.h"
#include "lib/file_system.h"

namespace vl::media {

// All three below, rows first. Never fails.
void tidy_media_library(sqlite::Connection& db, const std::filesystem::path& media_dir,
                        FileSystem& fs = real_file_system());

// Deletes the temporary copies of interrupted imports: files whose name begins
// with ".import-". Every other file, and every folder, is left alone.
void remove_import_leftovers(const std::filesystem::path& media_dir);

// Deletes every row without a library file (an import that an older release
// left half done) as delete_media_row does.
void remove_rows_without_file(sqlite::Connection& db, const std::filesystem::path& media_dir,
                              FileSystem& fs = real_file_system());

// New rows get ids above that of every library file in the folder
// ("{id}.{ext}", "{id}-thumb.jpg"), so that an import never replaces a file
// that no row names. Writes only when a file's id is above every id given so
// far; errors are ignored.
void keep_new_ids_above_library_files(sqlite::Connection& db, const std::filesystem::path& media_dir);

}  // namespace vl::media
