/*
 * Takes the whole main database into one memory buffer and hands it to the durable writer, so a
 * copy that fails before the rename leaves an earlier backup of that version as it was.
 */
#include "events/store_backup.h"

#include <fmt/format.h>

#include <memory>
#include <string_view>

#include "lib/durable_file.h"

namespace fs = std::filesystem;

namespace vl::events {

// Appends to the file name itself: "events.db" with version 3 gives "events.db.bak-v3" in the same
// folder.
fs::path backup_path(const fs::path& db_file, int version) {
  fs::path p = db_file;
  p += fmt::format(".bak-v{}", version);
  return p;
}

Status back_up_store(sqlite::Connection& db, int version, FileSystem& fs) {
  const char* file = sqlite3_db_filename(db.handle(), "main");
  if (!file || !*file) return {};
  sqlite3_int64 size = 0;
  // SQLite allocates this buffer, so it must be released with sqlite3_free, which the deleter does
  // on every return below.
  std::unique_ptr<unsigned char, decltype(&sqlite3_free)> image(sqlite3_serialize(db.handle(), "main", &size, 0),
                                                                 &sqlite3_free);
  fs::path target = backup_path(file, version);
  auto failure = [&](std::string_view why) {
    return logged(fail(fmt::format("Could not copy the events store to {} before upgrading it: {}",
                                   target.filename().string(), why)));
  };
  if (!image) return failure("out of memory");
  auto written = write_file_durably(
      target, std::string_view(reinterpret_cast<const char*>(image.get()), static_cast<std::size_t>(size)), fs);
  if (!written) return failure(written.error().message);
  return {};
}

}  // namespace vl::events
