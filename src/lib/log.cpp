/*
 * Appends stamped lines to one log file and turns OS errors into text. set_log_folder publishes
 * the folder once through an atomic pointer; until then log_line does nothing. Each line opens the
 * file anew, after a size check that may first rename the full file away. settle is the step that
 * logs an error marked for it and hands its message on.
 */
#include "lib/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <mutex>

#include <fmt/format.h>

#include "core/disk_full.h"
#include "core/text.h"

namespace vl {
namespace {

constexpr std::uintmax_t kRotateAbove = 1024 * 1024;

std::once_flag g_folder_once;
// The path behind it is never changed or freed, so readers need no lock.
std::atomic<const std::filesystem::path*> g_folder{nullptr};
std::mutex g_log_mutex;

std::string utc_stamp() {
  using namespace std::chrono;
  auto secs = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
  if (secs < 0) secs = 0;
  std::time_t t = static_cast<std::time_t>(secs);
  std::tm tm{};
  gmtime_r(&t, &tm);
  // tm_year counts from 1900 and tm_mon from 0.
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}Z", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                     tm.tm_min, tm.tm_sec);
}

}  // namespace

bool set_log_folder(const std::filesystem::path& folder) {
  bool set = false;
  std::call_once(g_folder_once, [&] {
    g_folder.store(new std::filesystem::path(folder));  // lives for the process
    set = true;
  });
  return set;
}

std::optional<std::filesystem::path> log_folder() {
  const auto* p = g_folder.load();
  if (!p) return std::nullopt;
  return *p;
}

std::filesystem::path log_file_path(const std::filesystem::path& folder) { return folder / "vesperlumen.log"; }

void log_line(std::string_view level, std::string_view message) {
  const auto* folder = g_folder.load();
  if (!folder) return;
  try {
    std::string line = fmt::format("{} {} {}\n", utc_stamp(), level, text::trim_end(message));
    // Covers the size check, the rename and the write together: two threads rotating at once could
    // replace the full .old file with a nearly empty one.
    std::lock_guard lock(g_log_mutex);
    auto file = log_file_path(*folder);
    struct stat st {};
    // A file of exactly 1 MiB stays. The rename replaces an earlier .old, so no more than one old
    // file is kept.
    if (::stat(file.c_str(), &st) == 0 && static_cast<std::uintmax_t>(st.st_size) > kRotateAbove) {
      auto old = file;
      old += ".old";
      (void)::rename(file.c_str(), old.c_str());
    }
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    (void)!::write(fd, line.data(), line.size());
    ::close(fd);
  } catch (...) {
    // Logging never fails its caller.
  }
}

std::string settle(Error error) {
  if (error.log) log_line("ERROR", error.message);
  return std::move(error.message);
}

std::string os_error_text(const std::error_code& ec) {
  // The values of both categories are errno numbers, which strerror understands; 2 gives "No such
  // file or directory (os error 2)".
  if (ec.category() == std::system_category() || ec.category() == std::generic_category())
    return fmt::format("{} (os error {})", std::strerror(ec.value()), ec.value());
  return ec.message();
}

std::string os_error_text(const std::error_code& ec, const std::filesystem::path& folder) {
  const bool system = ec.category() == std::system_category() || ec.category() == std::generic_category();
  if (system && is_disk_full_errno(ec.value())) return disk_full_message(folder);
  return os_error_text(ec);
}

}  // namespace vl
