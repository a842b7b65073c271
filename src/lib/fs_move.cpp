/*
 * Moves a path by renaming it, and when that fails by copying, syncing and then deleting the
 * source. Files go straight through copy_file_durably; a folder is first built under a temporary
 * name beside the target and renamed when complete. The source is deleted last, so an error on the
 * way leaves it whole.
 */
#include "lib/fs_move.h"

#include <system_error>

#include "lib/durable_file.h"
#include "lib/log.h"

namespace fs = std::filesystem;

namespace vl {
namespace {

Status os_status(const std::error_code& ec) {
  if (ec) return fail(os_error_text(ec));
  return ok();
}

fs::path folder_of(const fs::path& p) { return p.has_parent_path() ? p.parent_path() : fs::path("."); }

}  // namespace

Status copy_dir_recursive(const fs::path& source, const fs::path& target, FileSystem& files) {
  std::error_code ec;
  fs::create_directories(target, ec);
  VL_CHECK(os_status(ec));
  for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
    const auto& entry = *it;
    auto dest = target / entry.path().filename();
    // A link to a folder is not entered but handed to copy_file_durably, so a cycle of links
    // cannot recurse without end.
    if (entry.is_directory(ec) && !entry.is_symlink(ec)) {
      VL_CHECK(copy_dir_recursive(entry.path(), dest, files));
    } else {
      VL_CHECK(copy_file_durably(entry.path(), dest, files));
    }
  }
  // A failed step of the iterator ends the loop just as the last entry does; only ec tells them
  // apart.
  VL_CHECK(os_status(ec));
  return files.sync_folder(target);  // the names of what was copied, subfolders included
}

Status move_path(const fs::path& source, const fs::path& target, FileSystem& files) {
  if (files.rename(source, target)) return files.sync_folder(folder_of(target));
  std::error_code ec;
  bool is_dir = fs::is_directory(source, ec);
  VL_CHECK(os_status(ec));
  if (!is_dir) {
    VL_CHECK(copy_file_durably(source, target, files));
    (void)files.remove(source);  // the copy is in place: a leftover source is only clutter
    return ok();
  }
  auto tmp = DurableWriter::temp_path(target);
  std::error_code ignored;
  // Remains of a move that was broken off would otherwise mix with this copy.
  fs::remove_all(tmp, ignored);
  Status moved = copy_dir_recursive(source, tmp, files);
  if (moved) moved = files.rename(tmp, target);
  if (!moved) {
    fs::remove_all(tmp, ignored);
    return moved;
  }
  // The new name must be on disk before the source goes, or a crash could lose both.
  VL_CHECK(files.sync_folder(folder_of(target)));
  fs::remove_all(source, ignored);
  return ok();
}

}  // namespace vl
