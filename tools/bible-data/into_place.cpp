/*
 * Lets a caller build a file under a temporary name, then flushes it and renames it over the
 * target.
 */
#include "bible-data/into_place.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fs = std::filesystem;

namespace vl::bible_data {
namespace {

Status flush(const fs::path& p, int flags) {
  int fd = ::open(p.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return fail("cannot open " + p.string() + ": " + std::strerror(errno));
  int rc = ::fsync(fd);
  // Saved at once, because close may overwrite errno.
  int err = errno;
  ::close(fd);
  if (rc != 0) return fail("cannot flush " + p.string() + ": " + std::strerror(err));
  return {};
}

Status move_into_place(const fs::path& part, const fs::path& target) {
  // Flushed before the rename, so that after a crash the target name cannot point to contents that
  // never reached the disk.
  VL_CHECK(flush(part, O_RDONLY));
  std::error_code ec;
  fs::rename(part, target, ec);
  if (ec) return fail("cannot move " + part.string() + " to " + target.string() + ": " + ec.message());
  // Flushing the folder makes the rename itself last. If this fails, the target has already been
  // replaced.
  return flush(target.parent_path(), O_RDONLY | O_DIRECTORY);
}

}  // namespace

Status build_into_place(const fs::path& target, const std::function<Status(const fs::path& part)>& build) {
  fs::path part = target;
  part += ".part";
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (ec) return fail("cannot create " + target.parent_path().string() + ": " + ec.message());
  // Clears a leftover from an interrupted build; the result is ignored.
  fs::remove(part, ec);
  Status st = build(part);
  if (st) st = move_into_place(part, target);
  if (!st) fs::remove(part, ec);
  return st;
}

}  // namespace vl::bible_data
