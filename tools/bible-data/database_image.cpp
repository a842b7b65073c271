/*
 * Opens an in-memory SQLite database for a builder to fill, then copies its bytes out and hands
 * them to the durable file write.
 */
#include "bible-data/database_image.h"

#include <memory>
#include <string_view>

#include "lib/durable_file.h"

namespace vl::bible_data {

Result<sqlite::Connection> open_database_image() { return sqlite::Connection::open(":memory:"); }

Status write_database_image(sqlite::Connection& db, const std::filesystem::path& target) {
  std::error_code ec;
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  // The error code stays clear when the target has no folder part, so a bare file name passes.
  if (ec) return fail("cannot create " + target.parent_path().string() + ": " + ec.message());
  sqlite3_int64 size = 0;
  // SQLite allocates the copy, so it must be released with sqlite3_free and not delete.
  std::unique_ptr<unsigned char, decltype(&sqlite3_free)> image(sqlite3_serialize(db.handle(), "main", &size, 0),
                                                                 &sqlite3_free);
  if (!image) return fail("cannot serialise the database for " + target.string() + ": out of memory");
  return write_file_durably(target, std::string_view(reinterpret_cast<const char*>(image.get()), size));
}

}  // namespace vl::bible_data
