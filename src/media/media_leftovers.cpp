/*
 * Clears half-made imports from the table and the folder, then raises SQLite's id counter above
 * the ids found in file names. Each pass ignores its own errors, so one that fails does not stop
 * the next. The counter comes last, so that it looks at the files left after the removals.
 */
#include "media/media_leftovers.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "media/media_delete.h"
#include "media/media_kind.h"

namespace fs = std::filesystem;

namespace vl::media {
namespace {

// The id of "{digits}.{library extension}" or "{digits}-thumb.jpg".
std::optional<std::int64_t> library_file_id(std::string_view name) {
  std::int64_t id = 0;
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), id);
  // An empty name or a number beyond 64 bits already fails on ec, so front() is never called on an
  // empty name. "12.png" and "12-thumb.jpg" give 12; "12.txt" and "a12.png" give none.
  if (ec != std::errc() || end == name.data() || name.front() == '-' || name.front() == '+') return std::nullopt;
  std::string_view rest(end, name.data() + name.size() - end);
  if (rest == "-thumb.jpg") return id;
  if (rest.starts_with('.') &&
      std::find(std::begin(kLibraryExtensions), std::end(kLibraryExtensions), rest.substr(1)) !=
          std::end(kLibraryExtensions))
    return id;
  return std::nullopt;
}

// Gives 0 for a folder that cannot be read or has no such file; an error midway keeps the largest
// id seen so far.
std::int64_t largest_library_file_id(const fs::path& media_dir) {
  std::int64_t largest = 0;
  std::error_code ec;
  for (fs::directory_iterator it(media_dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (auto id = library_file_id(it->path().filename().string())) largest = std::max(largest, *id);
  }
  return largest;
}

}  // namespace

void tidy_media_library(sqlite::Connection& db, const fs::path& media_dir, FileSystem& fs) {
  remove_rows_without_file(db, media_dir, fs);
  remove_import_leftovers(media_dir);
  keep_new_ids_above_library_files(db, media_dir);
}

void remove_import_leftovers(const fs::path& media_dir) {
  std::error_code ec;
  for (fs::directory_iterator it(media_dir, ec), end; !ec && it != end; it.increment(ec)) {
    // unlink leaves folders alone.
    if (it->path().filename().string().starts_with(".import-")) (void)::unlink(it->path().c_str());
  }
}

void remove_rows_without_file(sqlite::Connection& db, const fs::path& media_dir, FileSystem& fs) {
  // Collected first, so that the SELECT is finished before delete_media_row opens transactions on
  // the same table.
  std::vector<std::int64_t> ids;
  if (auto st = db.prepare("SELECT id FROM media WHERE file IS NULL")) {
    while (true) {
      auto row = st->step();
      if (!row || !*row) break;
      ids.push_back(st->get_int(0));
    }
  }
  for (std::int64_t id : ids) (void)delete_media_row(db, media_dir, id, fs);
}

void keep_new_ids_above_library_files(sqlite::Connection& db, const fs::path& media_dir) {
  const std::int64_t largest = largest_library_file_id(media_dir);
  if (largest == 0) return;
  // AUTOINCREMENT gives the next row max(seq, largest id) + 1.
  auto given = db.query_int(
      "SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name='media'), 0), "
      "coalesce((SELECT max(id) FROM media), 0))");
  // With 5 as the highest id given and "9.png" in the folder, the counter becomes 9 and the next
  // row gets 10.
  if (!given || *given >= largest) return;
  auto tx = sqlite::Transaction::begin(db);
  // The counter's row is missing until the table's first insert, so an UPDATE could match nothing;
  // deleting and inserting covers both cases.
  if (!tx || !db.exec("DELETE FROM sqlite_sequence WHERE name='media'")) return;
  auto st = db.prepare("INSERT INTO sqlite_sequence (name, seq) VALUES ('media', ?)");
  if (!st) return;
  st->bind(1, largest);
  if (st->run()) (void)tx->commit();
}

}  // namespace vl::media
