/*
 * Recognises a full disk from system or SQLite error codes and words the message for it.
 */
#include "core/disk_full.h"

#include <sqlite3.h>

#include <cerrno>

namespace vl {

std::string disk_full_message(const std::filesystem::path& folder) {
  if (folder.empty()) return "The disk is full. Free some space and try again.";
  return "The disk is full: " + folder.string() + ". Free some space there and try again.";
}

bool is_disk_full_errno(int err) { return err == ENOSPC || err == EDQUOT; }

bool is_disk_full_sqlite(int code, int system_errno) {
  // The low byte is the primary code: SQLITE_IOERR_WRITE, 778, becomes 10, SQLITE_IOERR.
  const int primary = code & 0xff;
  return primary == SQLITE_FULL || (primary == SQLITE_IOERR && is_disk_full_errno(system_errno));
}

}  // namespace vl
