// Moving files and folders so that a crash or a full disk never leaves a
// half-written target under the final name. Errors are the system's text.
#pragma once
#include <filesystem>

#include "core/result.h"
#include "lib/file_system.h"

namespace vl {

// Creates target with all missing parents, then copies each entry of source
// durably; the first error ends the copy.
Status copy_dir_recursive(const std::filesystem::path& source, const std::filesystem::path& target,
                          FileSystem& fs = real_file_system());

// Renames source to target; across file systems copies to "{target}.part",
// renames that into place, syncs the folder and only then deletes the source.
Status move_path(const std::filesystem::path& source, const std::filesystem::path& target,
                 FileSystem& fs = real_file_system());

}  // namespace vl
