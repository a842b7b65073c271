// The process-wide log file, and where errors reach it.
#pragma once
#include <filesystem>
#include <optional>
#include <system_error>
#include <string>
#include <string_view>

#include "core/result.h"

namespace vl {

// Fixes the log folder once; false when it was already set.
bool set_log_folder(const std::filesystem::path& folder);
std::optional<std::filesystem::path> log_folder();
std::filesystem::path log_file_path(const std::filesystem::path& folder);

// Writes "{UTC time} {level} {message}\n"; never fails the caller.
void log_line(std::string_view level, std::string_view message);

// Where a task ends (a command body, a page request): writes an error marked for
// the log at "ERROR" and gives back its message. The only place errors are logged.
std::string settle(Error error);

// The system's text for an OS error, as "... (os error N)".
std::string os_error_text(const std::error_code& ec);
// The same for an error at a file or folder in `folder`, except that a full
// disk is told as such, naming the folder (core/disk_full.h).
std::string os_error_text(const std::error_code& ec, const std::filesystem::path& folder);

}  // namespace vl
