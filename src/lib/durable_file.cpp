/*
 * Writes a file under a temporary name and renames it over the target once its bytes are synced. A
 * writer goes from open through any number of writes to one commit; a failed step or an early
 * destruction ends in abandon, which closes the descriptor and removes the temporary file. The two
 * helpers at the end rely on this and need no clean-up of their own.
 */
#include "lib/durable_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <system_error>
#include <utility>
#include <vector>

#include "lib/log.h"

namespace fs = std::filesystem;

namespace vl {
namespace {

constexpr std::size_t kCopyChunk = 1 << 16;
constexpr const char* kNotOpen = "The file is no longer being written: an earlier step failed or it was committed.";

// Reads errno, so call it before anything else can change it.
std::string os_text() { return os_error_text(std::error_code(errno, std::system_category())); }

}  // namespace

fs::path DurableWriter::temp_path(const fs::path& target) {
  fs::path t = target;
  t += ".part";
  return t;
}

Result<DurableWriter> DurableWriter::open(fs::path target, FileSystem& fs, TempName naming) {
  if (naming == TempName::Fixed) {
    auto temp = temp_path(target);
    // The exclusive create below refuses an existing name, so a leftover has to go first.
    VL_CHECK(fs.remove(temp));
    int fd = VL_TRY(fs.create_exclusive(temp));
    return DurableWriter(fs, std::move(target), std::move(temp), fd);
  }
  static std::atomic<std::uint64_t> counter{0};
  // A name can only be taken by a file another process left; the next number is tried then.
  for (int attempt = 0;; ++attempt) {
    fs::path temp = target;
    temp += fmt::format(".tmp-{}-{}", ::getpid(), counter.fetch_add(1));
    auto fd = fs.create_exclusive(temp);
    if (fd) return DurableWriter(fs, std::move(target), std::move(temp), *fd);
    std::error_code ec;
    // Retries only while the name is really taken, at most 17 tries in all; a missing folder, for
    // example, fails at once. symlink_status does not follow links, so a dangling link counts as
    // taken too.
    if (attempt >= 16 || !fs::exists(fs::symlink_status(temp, ec))) return fail(std::move(fd).error());
  }
}

DurableWriter::DurableWriter(FileSystem& fs, fs::path target, fs::path temp, int fd)
    : fs_(&fs), target_(std::move(target)), temp_(std::move(temp)), fd_(fd) {}

// The source is left closed, so its destructor neither closes the descriptor nor removes the file
// the new writer now owns.
DurableWriter::DurableWriter(DurableWriter&& other) noexcept
    : fs_(other.fs_),
      target_(std::move(other.target_)),
      temp_(std::move(other.temp_)),
      fd_(std::exchange(other.fd_, -1)),
      open_(std::exchange(other.open_, false)),
      in_place_(other.in_place_) {}

DurableWriter::~DurableWriter() { abandon(); }

void DurableWriter::abandon() {
  if (!open_) return;
  open_ = false;
  if (fd_ >= 0) (void)fs_->close(std::exchange(fd_, -1));
  (void)fs_->remove(temp_);  // best effort: the target is untouched either way
}

Status DurableWriter::give_up(Status failure) {
  abandon();
  return failure;
}

// The first failure abandons the file, so later calls answer kNotOpen.
Status DurableWriter::write(std::string_view chunk) {
  if (!open_) return fail(kNotOpen);
  if (auto s = fs_->write(fd_, chunk); !s) return give_up(std::move(s));
  return ok();
}

Status DurableWriter::commit() {
  if (!open_) return fail(kNotOpen);
  if (auto s = fs_->sync(fd_); !s) return give_up(std::move(s));
  // fd_ becomes -1 before the result is known, so give_up does not close the descriptor a second
  // time.
  if (auto s = fs_->close(std::exchange(fd_, -1)); !s) return give_up(std::move(s));
  if (auto s = fs_->rename(temp_, target_); !s) return give_up(std::move(s));
  // After the rename the temporary name is gone, so the destructor must have nothing left to do,
  // even if the folder sync fails.
  open_ = false;
  in_place_ = true;
  // A bare name such as "notes.txt" has no parent path, so the current folder is synced.
  return fs_->sync_folder(target_.has_parent_path() ? target_.parent_path() : fs::path("."));
}

Status write_file_durably(const fs::path& target, std::string_view bytes, FileSystem& fs) {
  auto out = VL_TRY(DurableWriter::open(target, fs));
  VL_CHECK(out.write(bytes));
  return out.commit();
}

Status copy_file_durably(const fs::path& source, const fs::path& target, FileSystem& fs) {
  struct Input {
    int fd;
    ~Input() {
      if (fd >= 0) ::close(fd);
    }
  } in{::open(source.c_str(), O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0) return fail(os_text());
  auto out = VL_TRY(DurableWriter::open(target, fs));
  std::vector<char> buf(kCopyChunk);
  while (true) {
    ssize_t n = ::read(in.fd, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(os_text());
    }
    if (n == 0) break;
    // Returning early here destroys `out`, which drops the partial copy.
    VL_CHECK(out.write(std::string_view(buf.data(), static_cast<std::size_t>(n))));
  }
  return out.commit();
}

}  // namespace vl
