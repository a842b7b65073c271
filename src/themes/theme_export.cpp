/*
 * Writes one stored theme and its pictures into a single file: a prefix, a header, then the bytes
 * of each picture back to back. load_for_export copies the rows under the lock; after that the
 * picture files are opened and measured, the limits checked, and only then is the output created.
 * The order of the pictures must be the same in the ids, the header and the streamed bytes, since
 * the bytes carry no separators.
 */
#include "themes/theme_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "lib/durable_file.h"
#include "media/media.h"
#include "themes/theme_file.h"
#include "themes/theme_pictures.h"
#include "themes/theme_store.h"

namespace vl::themes {
namespace {

constexpr std::size_t kChunk = 1 << 20;

struct ExportPicture {
  std::int64_t media_id;
  media::Media item;
};

// The candidates that are images of the library, in candidate order. A missing
// row, a failed lookup, a video or an audio file is left out without a word.
std::vector<ExportPicture> collect_export_pictures(const std::vector<std::int64_t>& candidates,
                                                   sqlite::Connection& db, const std::filesystem::path& media_dir) {
  std::vector<ExportPicture> pictures;
  for (std::int64_t id : candidates) {
    auto item = media::get_media(db, media_dir, id);
    if (item && item->kind == "image") pictures.push_back({id, std::move(*item)});
  }
  return pictures;
}

// Owns the open descriptor of one picture and the size it had when opened. That size goes into the
// header, and stream_into later delivers exactly as many bytes from the same descriptor, even if
// the path has since been replaced.
class PictureFile {
 public:
  PictureFile(const media::Media& item) : name_(item.name) {
    if (item.path.empty()) return;
    fd_ = ::open(item.path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    // size_ is set only for a regular file, so a directory, which can also be opened for reading,
    // counts as unreadable. An empty regular file has size 0 and is readable.
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) size_ = static_cast<std::uint64_t>(st.st_size);
  }
  // The source gives up its descriptor and holds -1, so its destructor does not close the file.
  // The vector of files relies on this when it grows.
  PictureFile(PictureFile&& o) noexcept : name_(std::move(o.name_)), fd_(std::exchange(o.fd_, -1)), size_(o.size_) {}
  PictureFile& operator=(PictureFile&&) = delete;
  ~PictureFile() {
    if (fd_ >= 0) ::close(fd_);
  }

  bool readable() const { return size_.has_value(); }
  std::uint64_t size() const { return size_.value_or(0); }
  const std::string& name() const { return name_; }

  // Exactly size() bytes from the start, in chunks; a file that shrank since it
  // was opened cannot be read.
  Status stream_into(DurableWriter& out, std::vector<char>& buffer) const {
    std::uint64_t left = size();
    off_t at = 0;
    while (left > 0) {
      // The smaller of left and the buffer size keeps a file that has grown from adding extra
      // bytes. With a 1 MiB buffer, a picture of 2.5 MiB takes reads of at most 1, 1 and 0.5 MiB;
      // a short read just leads to another round.
      ssize_t n = ::pread(fd_, buffer.data(), std::min<std::uint64_t>(left, buffer.size()), at);
      if (n < 0 && errno == EINTR) continue;
      // Zero means the file ended before size() bytes were read.
      if (n <= 0) return unreadable();
      VL_CHECK(logged(out.write(std::string_view(buffer.data(), static_cast<std::size_t>(n)))));
      left -= static_cast<std::uint64_t>(n);
      at += n;
    }
    return ok();
  }

  std::unexpected<Error> unreadable() const { return fail(fmt::format("Could not read the picture \"{}\".", name_)); }

 private:
  std::string name_;
  int fd_ = -1;
  std::optional<std::uint64_t> size_;
};

struct Loaded {
  ThemeRow row;
  std::vector<ExportPicture> pictures;
};

Result<Loaded> load_for_export(Dbs& dbs, std::int64_t id) {
  auto db = VL_TRY(dbs.events_db.lock());
  auto rows = VL_TRY(logged(load_themes(*db)));
  auto row = std::find_if(rows.begin(), rows.end(), [id](const ThemeRow& r) { return r.id == id; });
  if (row == rows.end()) return fail("Theme not found");
  // The candidates are taken from the theme before the row is moved into the result, and looked up
  // while the store is still locked.
  auto pictures = collect_export_pictures(picture_candidates(row->theme), *db, dbs.media_dir);
  return Loaded{std::move(*row), std::move(pictures)};
}

}  // namespace

Status export_theme_file(Dbs& dbs, std::int64_t id, std::string_view path) {
  auto target = VL_TRY(check_theme_path(path));
  auto loaded = VL_TRY(load_for_export(dbs, id));

  std::vector<PictureFile> files;
  std::vector<std::int64_t> ids;
  for (const auto& picture : loaded.pictures) {
    files.emplace_back(picture.item);
    // An unreadable picture stops the export, unlike one without an image row, which was already
    // dropped. The files opened so far are closed by their destructors.
    if (!files.back().readable()) return files.back().unreadable();
    ids.push_back(picture.media_id);
  }
  Header header{.name = loaded.row.name, .theme = std::move(loaded.row.theme)};
  // Works on the header's copy of the theme, not the stored one, and must run before write_header
  // turns that theme into bytes.
  index_theme_pictures(header.theme, ids);
  if (files.size() > THEME_FILE_MAX_PICTURES) {
    return fail(fmt::format("A theme file can hold at most {} pictures.", THEME_FILE_MAX_PICTURES));
  }
  std::uint64_t total = 0;
  for (const auto& file : files) {
    header.pictures.push_back({file.name(), file.size()});
    total += file.size();  // each below 2^63, at most 20 of them
  }
  std::string head = write_header(header);
  // The first test must come first: it ensures that the subtraction in the second does not wrap
  // below zero. Subtracting from the limit also avoids a sum that could overflow.
  if (head.size() > THEME_FILE_MAX_BYTES - kThemeFilePrefix || total > THEME_FILE_MAX_BYTES - kThemeFilePrefix - head.size()) {
    return fail("This theme's pictures are too large to export.");
  }

  // Opened only after all the checks, so a refused export creates no temporary file.
  auto out = VL_TRY(logged(DurableWriter::open(target, *dbs.files, TempName::Unique)));
  VL_CHECK(logged(out.write(write_prefix(static_cast<std::uint32_t>(head.size())) + head)));
  // Small exports get a small buffer: 300000 bytes in total need just that much, 5 MiB use one
  // chunk of 1 MiB. The lower bound of 1 keeps the buffer from being empty when there is nothing
  // to stream.
  std::vector<char> buffer(std::min<std::uint64_t>(kChunk, std::max<std::uint64_t>(total, 1)));
  for (const auto& file : files) VL_CHECK(file.stream_into(out, buffer));
  return logged(out.commit());
}

}  // namespace vl::themes
