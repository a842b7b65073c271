/*
 * Brings a file into the library in two steps. The first judges the open source by its size and
 * opening bytes and copies it beside the library files; the second inserts a row to obtain an id,
 * names the copy after it and stores that name in the row. A PreparedImport carries the copy
 * between them, and its OwnedFile removes the file on an early return. A file already written into
 * the folder enters through adopt_media_import instead of the first step.
 */
#include "media/media_import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "core/text.h"
#include "lib/log.h"
#include "media/media_kind.h"

namespace fs = std::filesystem;

namespace vl::media {
namespace {

// Numbers the temporary copies of this process; with the pid in the name they
// never meet another run's.
std::atomic<std::uint64_t> import_counter{0};

// The path's last component, when there is one and it is valid Unicode.
std::optional<std::string_view> last_component(std::string_view source) {
  while (source.size() > 1 && source.back() == '/') source.remove_suffix(1);
  while (source.size() > 2 && source.ends_with("/.")) source.remove_suffix(2);
  // "/a/b.png/" has been cut to "/a/b.png" by now and gives "b.png"; "/" keeps its slash, leaves
  // an empty component and so gives none.
  const std::size_t slash = source.rfind('/');
  std::string_view last = slash == std::string_view::npos ? source : source.substr(slash + 1);
  if (last.empty() || last == "." || last == ".." || !text::is_utf8(last)) return std::nullopt;
  return last;
}

// The file name without its last extension, trimmed and in NFC; "Media" when
// nothing is left.
std::string display_name(std::optional<std::string_view> file_name) {
  if (!file_name) return "Media";
  // A dot in first place does not start an extension: ".png" stays whole, while "a.tar.gz" becomes
  // "a.tar".
  std::size_t dot = file_name->rfind('.');
  std::string name = text::clean(dot == std::string_view::npos || dot == 0 ? *file_name : file_name->substr(0, dot));
  return name.empty() ? "Media" : name;
}

// The formats are listed by hand, so one added to detect_media_kind has to be added here too.
std::string unsupported(std::string_view name) {
  return fmt::format(
      "\"{}\" is not a supported image (PNG, JPEG, WebP, GIF), video (MP4, MOV, WebM) or audio (MP3, M4A, WAV, "
      "OGG, FLAC) file.",
      name);
}
std::string too_large(std::string_view name, std::string_view kind) {
  return fmt::format("\"{}\" is larger than {}.", name, media_size_limit(kind).text);
}

// The library is private to the operator.
Status create_media_folder(const fs::path& dir) {
  std::error_code ec;
  if (dir.has_parent_path()) fs::create_directories(dir.parent_path(), ec);
  if (ec) return fail(os_error_text(ec, dir.parent_path()));
  // The mode is given at creation, so the folder is never open to others for a moment; an existing
  // folder keeps the mode it has.
  if (::mkdir(dir.c_str(), 0700) == 0) return ok();
  // Saved at once, since the is_directory call below may overwrite errno.
  const int err = errno;
  if (err == EEXIST && fs::is_directory(dir, ec)) return ok();
  return fail(os_error_text(std::error_code(err, std::system_category()), dir.parent_path()));
}

struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// The source's kind and size, read from the descriptor that the copy reads too.
struct Checked {
  MediaKind kind;
  std::uint64_t size;
};

Result<Checked> check_source(int fd, const std::string& name) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(fmt::format("Could not read \"{}\".", name));
  if (!S_ISREG(st.st_mode)) return fail(fmt::format("\"{}\" is not a file.", name));
  if (st.st_size == 0) return fail(fmt::format("\"{}\" is empty.", name));
  std::array<unsigned char, kHeadBytes> head{};
  ssize_t n;
  // pread leaves the descriptor's own position at the start, where the copy begins reading later.
  do n = ::pread(fd, head.data(), head.size(), 0);
  while (n < 0 && errno == EINTR);
  if (n < 0) return fail(fmt::format("Could not read \"{}\".", name));
  // Only the n bytes really read are tested, so the zero padding of a short file never counts as
  // content.
  auto kind = detect_media_kind(std::span(head).first(static_cast<std::size_t>(n)));
  if (!kind) return fail(unsupported(name));
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > media_size_limit(kind->kind).bytes) return fail(too_large(name, kind->kind));
  return Checked{*kind, size};
}

Result<std::uint64_t> copy_source(int source, const fs::path& temp, std::uint64_t limit, FileSystem& fs) {
  // Process ids come round again, and a leftover under the same name would make the exclusive
  // create fail.
  VL_CHECK(fs.remove(temp));
  int out = VL_TRY(fs.create_exclusive(temp));
  // One byte past the limit is allowed, so that the caller can tell a source that just fits from
  // one that has grown: an image of 52,428,800 bytes passes, a count of 52,428,801 is refused.
  auto copied = fs.copy_data(source, out, limit + 1);
  Status synced = copied ? fs.sync(out) : Status(fail(copied.error()));
  // Closed before either status is checked, so a failed copy or sync does not leak the descriptor;
  // the earlier error is the one reported.
  Status closed = fs.close(out);
  VL_CHECK(synced);
  VL_CHECK(closed);
  return copied;
}

}  // namespace

Result<PreparedImport> prepare_media_import(const fs::path& media_dir, std::string_view source, FileSystem& fs) {
  const auto last = last_component(source);
  const std::string name = import_message_name(source);
  // c_str() would end at the embedded zero byte, and a different path from the one given would be
  // opened.
  if (source.find('\0') != std::string_view::npos) return fail(fmt::format("Could not read \"{}\".", name));
  const std::string path(source);
  // The path's own facts first, so that a folder or a device is never opened.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return fail(fmt::format("Could not read \"{}\".", name));
  if (!S_ISREG(st.st_mode)) return fail(fmt::format("\"{}\" is not a file.", name));
  if (st.st_size == 0) return fail(fmt::format("\"{}\" is empty.", name));
  // Non-blocking, so that a pipe put in its place cannot hang the open.
  Descriptor in{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
  if (in.fd < 0) return fail(fmt::format("Could not read \"{}\".", name));
  const Checked checked = VL_TRY(check_source(in.fd, name));

  VL_CHECK(create_media_folder(media_dir));
  const auto n = import_counter.fetch_add(1);
  // Owned before the copy starts, so a half-written file is removed on the returns below. Being in
  // the media folder, it can later take its final name by a plain rename.
  OwnedFile temp(media_folder_join(media_dir, fmt::format(".import-{}-{}.tmp", ::getpid(), n)), fs);
  const std::uint64_t limit = media_size_limit(checked.kind.kind).bytes;
  auto copied = copy_source(in.fd, temp.path(), limit, fs);
  if (!copied) return fail(fmt::format("Could not copy \"{}\": {}", name, copied.error().message));
  if (*copied > limit) return fail(too_large(name, checked.kind.kind));
  // The source may have been cut short since its size was checked; for the same reason the count
  // copied, not the checked size, goes into the import.
  if (*copied == 0) return fail(fmt::format("\"{}\" is empty.", name));
  return PreparedImport{display_name(last), std::move(temp), std::string(checked.kind.kind),
                        std::string(checked.kind.ext), *copied};
}

Result<PreparedImport> adopt_media_import(OwnedFile written, std::string_view name) {
  const std::string shown(name);
  // With O_NOFOLLOW a symbolic link under this name fails to open instead of leading to some other
  // file.
  Descriptor in{::open(written.path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)};
  if (in.fd < 0) return fail(fmt::format("Could not read \"{}\".", shown));
  const Checked checked = VL_TRY(check_source(in.fd, shown));
  return PreparedImport{shown, std::move(written), std::string(checked.kind.kind), std::string(checked.kind.ext),
                        checked.size};
}

Result<Media> finish_media_import(sqlite::Connection& db, const fs::path& media_dir, PreparedImport prepared,
                                  FileSystem& fs) {
  auto sp = VL_TRY(sqlite::Savepoint::begin(db, "media_import"));
  // The file column stays null for now, because the name is built from the id that this insert
  // hands out: id 7 with "png" becomes "7.png".
  auto insert = VL_TRY(db.prepare("INSERT INTO media (kind, name, bytes) VALUES (?1, ?2, ?3)"));
  insert.bind_all(prepared.kind, prepared.name, static_cast<std::int64_t>(prepared.bytes));
  VL_CHECK(insert.run());
  const std::int64_t id = db.last_insert_rowid();
  const std::string file = fmt::format("{}.{}", id, prepared.ext);
  const fs::path target = media_folder_join(media_dir, file);

  auto saved = fs.rename(prepared.temp.path(), target);
  if (saved) {
    // Ownership follows the rename; otherwise a failed folder sync would try to remove the old
    // name and leave the file under its final one.
    prepared.temp.moved_to(target);
    // The new name must be on disk before the row that names it is.
    saved = fs.sync_folder(media_dir);
  }
  if (!saved) return fail(fmt::format("Could not save \"{}\": {}", prepared.name, saved.error().message));

  auto update = VL_TRY(db.prepare("UPDATE media SET file=?1 WHERE id=?2"));
  update.bind_all(file, id);
  VL_CHECK(update.run());
  // Read back inside the savepoint, so that a failure here still undoes the row and the file.
  Media media = VL_TRY(get_media(db, media_dir, id));
  VL_CHECK(sp.release());
  // Given up only after the savepoint is released: in the other order a failed release would leave
  // a file without its row.
  prepared.temp.release();
  return media;
}

Status set_media_name(sqlite::Connection& db, std::int64_t id, std::string_view name) {
  const std::string clean = text::clean(name);
  if (clean.empty()) return fail("Give it a name.");
  auto st = VL_TRY(db.prepare("UPDATE media SET name=?1 WHERE id=?2"));
  st.bind_all(clean, id);
  VL_CHECK(st.run());
  // SQLite counts a matched row even when the name is unchanged, so zero means that no row has the
  // id.
  if (db.changes() == 0) return fail("Not found");
  return ok();
}

std::string import_message_name(std::string_view source) { return text::excerpt(last_component(source).value_or("file")); }

OJson import_outcome_json(const Result<Media>& outcome) {
  OJson o = OJson::object();
  o.emplace("item", outcome ? serialize_media(*outcome) : OJson(nullptr));
  o.emplace("error", outcome ? OJson(nullptr) : OJson(outcome.error().message));
  return o;
}

}  // namespace vl::media
