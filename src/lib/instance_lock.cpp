/*
 * Holds a non-blocking exclusive flock for as long as an InstanceLock object owns the open
 * descriptor. take opens and locks, a move passes the descriptor on, and the destructor closes it,
 * which releases the lock.
 */
#include "lib/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "lib/log.h"

namespace vl {

Result<std::optional<InstanceLock>> InstanceLock::take(const std::filesystem::path& file) {
  // Close-on-exec: a child (a web process) must not keep the lock alive.
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) return fail(os_error_text(std::error_code(errno, std::system_category()), file.parent_path()));
  int r;
  do r = ::flock(fd, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  if (r != 0) {
    // Saved first, because close may overwrite errno.
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return std::optional<InstanceLock>();
    return fail(os_error_text(std::error_code(err, std::system_category())));
  }
  return std::optional<InstanceLock>(InstanceLock(fd));
}

// -1 marks an object that owns nothing, which the destructor skips.
InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  // The lock held before passes to other and is released when other is destroyed.
  std::swap(fd_, other.fd_);
  return *this;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace vl
