// A full disk, whoever notices it (SQLite or a file write), reaches the
// operator as one plain message that names the folder, so that they know
// where to make room.
#pragma once
#include <filesystem>
#include <string>

namespace vl {

// "The disk is full: {folder}. Free some space there and try again."
std::string disk_full_message(const std::filesystem::path& folder);

// An error number of the system that means no room is left (a quota counts).
bool is_disk_full_errno(int err);

// A result code of SQLite (extended codes too) with the system's error number
// that came with it: SQLITE_FULL, or an I/O error caused by a full disk.
bool is_disk_full_sqlite(int code, int system_errno);

}  // namespace vl
