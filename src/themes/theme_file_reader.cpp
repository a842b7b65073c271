/*
 * Opens a theme file, proves its layout, then serves the pictures' bytes from the same open
 * descriptor. In open(), the prefix gives the header's length, the header gives the pictures'
 * sizes, and those become the ranges that read_picture and picture_head use later. Reads go
 * through read_at with explicit offsets, so pictures can be read in any order and more than once.
 * The object owns the descriptor until it is moved from or destroyed.
 */
#include "themes/theme_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace vl::themes {
namespace {

constexpr std::size_t kChunk = 1 << 20;

std::unexpected<Error> unreadable() { return fail("Could not read that file."); }

std::uint32_t little_endian_u32(const char* p) {
  std::uint32_t v = 0;
  // Goes from the highest byte down: 2C 01 00 00 gives 0x12C, or 300. The unsigned cast keeps a
  // byte of 0x80 or more from being sign-extended over the upper bits.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

}  // namespace

// Leaves -1 in the source, so that its destructor does not close the descriptor this object now
// owns.
ThemeFileReader::ThemeFileReader(ThemeFileReader&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), header_(std::move(other.header_)), pictures_(std::move(other.pictures_)) {}

ThemeFileReader::~ThemeFileReader() {
  if (fd_ >= 0) ::close(fd_);
}

// Fills all n bytes or fails. pread may deliver fewer than asked, so the loop moves on by what
// came; 0 means that the file ended too early. After a failure the buffer may be partly filled.
Status ThemeFileReader::read_at(std::uint64_t offset, char* into, std::size_t n) const {
  while (n > 0) {
    ssize_t got = ::pread(fd_, into, n, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return unreadable();
    into += got;
    n -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return ok();
}

Result<ThemeFileReader> ThemeFileReader::open(std::string_view path) {
  auto checked = VL_TRY(check_theme_path(path));
  // Non-blocking, so that a pipe or device in its place cannot hang the open.
  ThemeFileReader file(::open(checked.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat st {};
  // The descriptor already belongs to `file`, so each return from here on closes it. fstat
  // measures the opened file itself, whatever the path may name by now.
  if (file.fd_ < 0 || ::fstat(file.fd_, &st) != 0 || !S_ISREG(st.st_mode)) return unreadable();
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > THEME_FILE_MAX_BYTES) return fail("That file is too large to be a theme.");

  if (size < kThemeFilePrefix) return invalid_theme_file_error();
  char prefix[kThemeFilePrefix];
  VL_CHECK(file.read_at(0, prefix, sizeof prefix));
  if (std::string_view(prefix, kThemeFileMagic.size()) != kThemeFileMagic) return invalid_theme_file_error();
  const std::uint64_t h = little_endian_u32(prefix + kThemeFileMagic.size());
  // The subtraction cannot wrap, as the size is at least 12 by now: a file of 100 bytes allows H
  // up to 88. Both limits must hold before the string of H bytes is allocated.
  if (h > THEME_FILE_MAX_HEADER || h > size - kThemeFilePrefix) return invalid_theme_file_error();
  std::string text(h, '\0');
  VL_CHECK(file.read_at(kThemeFilePrefix, text.data(), text.size()));

  auto header = read_header(text);
  if (!header || header->format != "vltheme") return invalid_theme_file_error();
  if (header->version > 1) return fail("This theme file was made by a newer version of the app.");
  if (header->pictures.size() > THEME_FILE_MAX_PICTURES) return invalid_theme_file_error();
  std::uint64_t at = kThemeFilePrefix + h;
  for (const auto& picture : header->pictures) {
    // Compared with what is left, because `at + picture.bytes` could overflow. With size 1000 and
    // H 188, pictures of 300 and 500 bytes get offsets 200 and 500, and `at` ends at 1000.
    if (picture.bytes > size - at) return invalid_theme_file_error();  // at <= size throughout
    file.pictures_.push_back({at, picture.bytes});
    at += picture.bytes;
  }
  if (at != size) return invalid_theme_file_error();
  file.header_ = std::move(*header);
  return file;
}

Status ThemeFileReader::read_picture(std::size_t i, const std::function<Status(std::string_view)>& sink) const {
  const PictureRange& range = pictures_.at(i);
  // An empty picture gives an empty buffer and the sink is not called. The buffer is reused for
  // each chunk, so a sink must not keep the view it is given. An index out of range throws in
  // at().
  std::string buffer(std::min<std::uint64_t>(range.bytes, kChunk), '\0');
  for (std::uint64_t done = 0; done < range.bytes;) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(range.bytes - done, buffer.size()));
    VL_CHECK(read_at(range.offset + done, buffer.data(), n));
    VL_CHECK(sink(std::string_view(buffer.data(), n)));
    done += n;
  }
  return ok();
}

Result<std::string> ThemeFileReader::picture_head(std::size_t i, std::size_t n) const {
  const PictureRange& range = pictures_.at(i);
  std::string head(std::min<std::uint64_t>(range.bytes, n), '\0');
  VL_CHECK(read_at(range.offset, head.data(), head.size()));
  return head;
}

}  // namespace vl::themes
