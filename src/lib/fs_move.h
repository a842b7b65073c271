// Moving files and folders so that a crash or a full disk never leaves a
// half-written target under the final name.
#pragma once
#include <filesystem>
#include <system_error>

namespace vl {

// Creates target with all missing parents, then copies each entry of source;
// the first error ends the copy.
std::error_code copy_dir_recursive(const std::filesystem::path& source, const std::filesystem::path& target);

// Copies a file to target via "target.part", fsyncing before the rename.
std::error_code copy_file_durably(const std::filesystem::path& source, const std::filesystem::path& target);

// Renames source to target; across file systems copies to a temporary name,
// renames that into place and only then deletes the source.
std::error_code move_path(const std::filesystem::path& source, const std::filesystem::path& target);

// Writes bytes to path via a temporary name, fsynced and renamed.
std::error_code write_file_durably(const std::filesystem::path& path, std::string_view bytes);

}  // namespace vl
