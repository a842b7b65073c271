#include "lib/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "core/disk_full.h"
#include "lib/log.h"

namespace vl {
namespace {

namespace fs = std::filesystem;

// The failure of the call that just set errno, at a file in `folder`.
std::unexpected<Error> os_failure(const fs::path& folder) {
  return fail(os_error_text(std::error_code(errno, std::system_category()), folder));
}

// The same for a call on an open file: only a full disk needs its folder.
std::unexpected<Error> os_failure(int fd) {
  const int err = errno;
  fs::path folder;
  if (is_disk_full_errno(err)) {
    std::error_code ec;
    folder = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec).parent_path();
  }
  errno = err;
  return os_failure(folder);
}

// The kernel's copy of [begin, end) at the same offsets, by plain reads and
// writes where it cannot copy between these files. Answers where the copy
// stopped: before end when the source ended early.
Result<off_t> copy_span(int from, int to, off_t begin, off_t end) {
  constexpr std::size_t kChunk = std::size_t(1) << 20;
  off_t in = begin, out = begin;
  bool by_kernel = true;
  std::vector<char> buf;
  while (in < end) {
    const auto want = static_cast<std::size_t>(std::min<off_t>(end - in, off_t(1) << 30));
    ssize_t n;
    if (by_kernel) {
      n = ::copy_file_range(from, &in, to, &out, want, 0);
      if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        by_kernel = false;
        continue;
      }
    } else {
      buf.resize(kChunk);
      n = ::pread(from, buf.data(), std::min(want, kChunk), in);
      for (ssize_t done = 0; n > 0 && done < n;) {
        ssize_t w = ::pwrite(to, buf.data() + done, static_cast<std::size_t>(n - done), out + done);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return os_failure(to);
        done += w;
      }
      if (n > 0) in += n, out += n;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return os_failure(to);
    if (n == 0) break;
  }
  return in;
}

class RealFileSystem final : public FileSystem {
 public:
  Result<int> create_exclusive(const std::filesystem::path& path) override {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return os_failure(path.parent_path());
    return fd;
  }

  Status write(int fd, std::string_view bytes) override {
    for (std::size_t done = 0; done < bytes.size();) {
      ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return os_failure(fd);
      }
      done += static_cast<std::size_t>(n);
    }
    return ok();
  }

  Status sync(int fd) override {
    if (::fsync(fd) != 0) return os_failure(fd);
    return ok();
  }

  Status close(int fd) override {
    if (::close(fd) != 0) return os_failure(fs::path());
    return ok();
  }

  Status rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (std::rename(from.c_str(), to.c_str()) != 0) return os_failure(to.parent_path());
    return ok();
  }

  Status sync_folder(const std::filesystem::path& folder) override {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return os_failure(folder);
    Status synced = ::fsync(fd) == 0 ? ok() : Status(os_failure(folder));
    ::close(fd);
    return synced;
  }

  Status remove(const std::filesystem::path& path) override {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return os_failure(path.parent_path());
    return ok();
  }

  Result<std::uint64_t> copy_data(int from, int to, std::uint64_t limit) override {
    const off_t cap = static_cast<off_t>(std::min<std::uint64_t>(limit, std::numeric_limits<off_t>::max()));
    off_t pos = 0;
    while (pos < cap) {
      off_t data = ::lseek(from, pos, SEEK_DATA);
      off_t hole = cap;
      if (data < 0 && errno == ENXIO) break;  // only a hole up to the end is left
      if (data < 0 && errno != EINVAL && errno != EOPNOTSUPP) return os_failure(from);
      if (data < 0) {
        data = pos;  // no map of holes here: everything counts as data
      } else if (data >= cap) {
        break;
      } else {
        hole = ::lseek(from, data, SEEK_HOLE);
        if (hole < 0) return os_failure(from);
        hole = std::min(hole, cap);
      }
      pos = VL_TRY(copy_span(from, to, data, hole));
      if (pos < hole) break;  // the source ended early
    }
    // A trailing hole, or a source that grew or shrank meanwhile: its length now, within the cap.
    struct stat st {};
    if (::fstat(from, &st) != 0) return os_failure(from);
    const off_t end = std::max(pos, std::min<off_t>(st.st_size, cap));
    if (::ftruncate(to, end) != 0) return os_failure(to);
    return static_cast<std::uint64_t>(end);
  }
};

}  // namespace

FileSystem& real_file_system() {
  static RealFileSystem fs;
  return fs;
}

}  // namespace vl
