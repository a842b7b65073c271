// The process-wide log file and the error texts that commands return.
#pragma once
#include <filesystem>
#include <optional>
#include <system_error>
#include <string>
#include <string_view>

#include "core/guarded.h"
#include "core/result.h"

namespace vl {

// Fixes the log folder once; false when it was already set.
bool set_log_folder(const std::filesystem::path& folder);
std::optional<std::filesystem::path> log_folder();
std::filesystem::path log_file_path(const std::filesystem::path& folder);

// Writes "{UTC time} {level} {message}\n"; never fails the caller.
void log_line(std::string_view level, std::string_view message);

// Each logs its message at "ERROR" and returns it for the caller to answer with.
std::string log_error_text(std::string message);                 // a facility's own text
inline std::string log_error_text_db(std::string message) { return log_error_text(std::move(message)); }
inline std::string log_error_text_app(std::string message) { return log_error_text(std::move(message)); }
std::string log_error_text_io(const std::error_code& ec);
std::string log_error_text_lock();  // "poisoned lock: another task failed inside"

// Takes a guarded value's lock; a poisoned lock becomes its logged message.
template <class G>
auto lock_or_fail(G& guarded) -> Result<typename G::Guard> {
  auto g = guarded.lock();
  if (!g) return fail(log_error_text_lock());
  return std::move(*g);
}

// Runs a database call and logs its failure: for use as VL_TRY(logged(expr)).
template <class T>
Result<T> logged(Result<T>&& r) {
  if (!r) return fail(log_error_text(std::move(r).error()));
  return std::move(r);
}

// The system's text for an OS error, as "... (os error N)".
std::string os_error_text(const std::error_code& ec);

}  // namespace vl
