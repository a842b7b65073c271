#include "media/media_leftovers.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "media/media_delete.h"
#include "media/media_kind.h"

namespace fs = std::filesystem;

namespace vl::media {
namespace {

// "{digits}.{library extension}" or "{digits}-thumb.jpg".
bool is_library_file_name(std::string_view name) {
  const std::size_t digits = name.find_first_not_of("0123456789");
  if (digits == 0 || digits == std::string_view::npos) return false;
  std::string_view rest = name.substr(digits);
  if (rest == "-thumb.jpg") return true;
  return rest.starts_with('.') && std::find(std::begin(kLibraryExtensions), std::end(kLibraryExtensions),
                                            rest.substr(1)) != std::end(kLibraryExtensions);
}

// The names every row holds; absent when they cannot all be read.
std::optional<std::unordered_set<std::string>> listed_names(sqlite::Connection& db) {
  auto st = db.prepare("SELECT file FROM media WHERE file IS NOT NULL UNION SELECT thumb FROM media WHERE thumb IS NOT NULL");
  if (!st) return std::nullopt;
  std::unordered_set<std::string> names;
  while (true) {
    auto row = st->step();
    if (!row) return std::nullopt;
    if (!*row) return names;
    names.insert(st->get_text(0));
  }
}

}  // namespace

void tidy_media_library(sqlite::Connection& db, const fs::path& media_dir, FileSystem& fs) {
  remove_rows_without_file(db, media_dir, fs);
  remove_unlisted_library_files(db, media_dir);
  remove_import_leftovers(media_dir);
}

void remove_import_leftovers(const fs::path& media_dir) {
  std::error_code ec;
  for (fs::directory_iterator it(media_dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // unlink leaves folders alone.
    if (name.starts_with(".import-") || name.ends_with(".part")) (void)::unlink(it->path().c_str());
  }
}

void remove_rows_without_file(sqlite::Connection& db, const fs::path& media_dir, FileSystem& fs) {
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

void remove_unlisted_library_files(sqlite::Connection& db, const fs::path& media_dir) {
  auto listed = listed_names(db);
  if (!listed) return;
  std::error_code ec;
  for (fs::directory_iterator it(media_dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (is_library_file_name(name) && !listed->contains(name)) (void)::unlink(it->path().c_str());
  }
}

}  // namespace vl::media
