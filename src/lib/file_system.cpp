#include "lib/file_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "lib/log.h"

namespace vl {
namespace {

std::unexpected<Error> os_failure() { return fail(os_error_text(std::error_code(errno, std::system_category()))); }

class RealFileSystem final : public FileSystem {
 public:
  Result<int> create_exclusive(const std::filesystem::path& path) override {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return os_failure();
    return fd;
  }

  Status write(int fd, std::string_view bytes) override {
    for (std::size_t done = 0; done < bytes.size();) {
      ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return os_failure();
      }
      done += static_cast<std::size_t>(n);
    }
    return ok();
  }

  Status sync(int fd) override {
    if (::fsync(fd) != 0) return os_failure();
    return ok();
  }

  Status close(int fd) override {
    if (::close(fd) != 0) return os_failure();
    return ok();
  }

  Status rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (std::rename(from.c_str(), to.c_str()) != 0) return os_failure();
    return ok();
  }

  Status sync_folder(const std::filesystem::path& folder) override {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return os_failure();
    Status synced = sync(fd);
    ::close(fd);
    return synced;
  }

  Status remove(const std::filesystem::path& path) override {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return os_failure();
    return ok();
  }
};

}  // namespace

FileSystem& real_file_system() {
  static RealFileSystem fs;
  return fs;
}

}  // namespace vl
