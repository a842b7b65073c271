#include "themes/theme_import.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "core/text.h"
#include "lib/log.h"
#include "media/media_import.h"
#include "media/media_kind.h"
#include "themes/theme_file_reader.h"
#include "themes/theme_pictures.h"
#include "themes/theme_store.h"
#include "themes/theme_validate.h"

namespace fs = std::filesystem;

namespace vl::themes {
namespace {

// With the pid, names that no other run and no other import of this one uses.
std::atomic<std::uint64_t> picture_counter{0};

std::unexpected<Error> not_an_image(const Picture& picture) {
  return fail(fmt::format("The picture \"{}\" is not an image.", text::excerpt(picture.name)));
}

// What the file tells of a picture without writing it: its kind from its first
// bytes and the library's size limit for pictures.
Status check_picture(const ThemeFileReader& file, std::size_t i) {
  const Picture& picture = file.header().pictures[i];
  if (picture.bytes == 0) return ok();  // the library names an empty file itself
  const auto head = VL_TRY(file.picture_head(i, media::kHeadBytes));
  const auto* bytes = reinterpret_cast<const unsigned char*>(head.data());
  const auto kind = media::detect_media_kind(std::span(bytes, head.size()));
  if (kind && kind->kind != "image") return not_an_image(picture);
  const auto limit = media::media_size_limit("image");
  if (picture.bytes > limit.bytes)
    return fail(fmt::format("\"{}\" is larger than {}.", text::excerpt(picture.name), limit.text));
  return ok();
}

Status make_media_folder(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir.parent_path(), ec);
  if (!ec && ::mkdir(dir.c_str(), 0700) != 0 && !(errno == EEXIST && fs::is_directory(dir, ec))) {
    ec = std::error_code(errno, std::system_category());
  }
  if (ec) return logged(fail(os_error_text(ec, dir.parent_path())));
  return ok();
}

// Picture i's bytes as a synced file in the media folder, under the prefix that
// the start's tidying removes should this run end before it does. The library
// takes this file as it is: the picture is written once.
Result<media::OwnedFile> write_picture_file(const ThemeFileReader& file, std::size_t i, const fs::path& media_dir,
                                            FileSystem& fs) {
  fs::path path = media::media_folder_join(
      media_dir, fmt::format(".import-theme-{}-{}.tmp", ::getpid(), picture_counter.fetch_add(1)));
  int fd = VL_TRY(logged(fs.create_exclusive(path)));
  media::OwnedFile owned(std::move(path), fs);
  Status written = file.read_picture(i, [&](std::string_view chunk) { return logged(fs.write(fd, chunk)); });
  Status synced = written ? logged(fs.sync(fd)) : ok();
  Status closed = logged(fs.close(fd));
  VL_CHECK(written);
  VL_CHECK(synced);
  VL_CHECK(closed);
  return owned;
}

Result<media::PreparedImport> prepare_picture(const ThemeFileReader& file, std::size_t i, const fs::path& media_dir,
                                              FileSystem& fs) {
  const Picture& picture = file.header().pictures[i];
  auto prepared = VL_TRY(media::adopt_media_import(VL_TRY(write_picture_file(file, i, media_dir, fs)), picture.name));
  if (prepared.kind != "image") return not_an_image(picture);
  std::string name = text::clean(picture.name);
  prepared.name = name.empty() ? "Media" : std::move(name);  // as the library names a nameless file
  return prepared;
}

// Library files that this import finished, removed again unless it commits.
class AddedFiles {
 public:
  explicit AddedFiles(FileSystem& fs) : fs_(fs) {}
  AddedFiles(const AddedFiles&) = delete;
  ~AddedFiles() {
    for (const auto& path : paths_) (void)fs_.remove(path);
  }
  void add(const media::Media& item) {
    if (!item.path.empty()) paths_.emplace_back(item.path);
  }
  void keep() { paths_.clear(); }

 private:
  FileSystem& fs_;
  std::vector<fs::path> paths_;
};

}  // namespace

Result<std::int64_t> import_theme_file(Dbs& dbs, std::string_view path) {
  FileSystem& fs = *dbs.files;
  auto file = VL_TRY(ThemeFileReader::open(path));
  Theme theme = VL_TRY(validate_theme(std::move(file.header().theme)));
  const std::string name = VL_TRY(check_theme_name(file.header().name));
  const std::size_t count = file.header().pictures.size();
  for (std::size_t i = 0; i < count; ++i) VL_CHECK(check_picture(file, i));

  std::vector<media::PreparedImport> prepared;
  if (count > 0) VL_CHECK(make_media_folder(dbs.media_dir));
  for (std::size_t i = 0; i < count; ++i) prepared.push_back(VL_TRY(prepare_picture(file, i, dbs.media_dir, fs)));

  auto db = VL_TRY(dbs.events_db.lock());
  auto tx = VL_TRY(sqlite::Transaction::begin(*db));
  AddedFiles added(fs);
  std::vector<std::int64_t> ids;
  for (auto& picture : prepared) {
    auto item = VL_TRY(media::finish_media_import(*db, dbs.media_dir, std::move(picture), fs));
    added.add(item);
    ids.push_back(item.id);
  }
  remap_imported_media(theme, ids);
  const std::int64_t id = VL_TRY(insert_theme(*db, name, std::move(theme)));
  VL_CHECK(tx.commit());
  added.keep();
  return id;
}

}  // namespace vl::themes
