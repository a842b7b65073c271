// A real full disk: a small tmpfs mounted in a mount namespace of the calling
// process's own, so that it goes away with the process whatever happens. Only
// for a forked child (EXPECT_EXIT); the parent asks full_disk_unavailable()
// first and skips where mounting is not allowed (it needs root).
#pragma once
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace vl::testing {

// In the calling process: `dir` becomes an empty tmpfs of `bytes`. Answers
// the system's reason where it cannot.
inline std::optional<std::string> mount_small_disk(const std::filesystem::path& dir, std::size_t bytes = 8 << 20) {
  std::filesystem::create_directories(dir);
  if (::unshare(CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("private mounts: ") + std::strerror(errno);
  const std::string options = "size=" + std::to_string(bytes);
  if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0)
    return std::string("mount: ") + std::strerror(errno);
  return std::nullopt;
}

// Takes every free byte of the file system of `dir` into the file `dir/fill`.
inline void fill_disk(const std::filesystem::path& dir) {
  int fd = ::open((dir / "fill").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  static const char block[4096] = {};
  for (std::size_t n = sizeof block; n > 0;) {
    if (::write(fd, block, n) < 0) {
      if (errno != ENOSPC) break;
      n /= 2;  // the last bytes, down to a single one
    }
  }
  ::fsync(fd);
  ::close(fd);
}

inline void make_room(const std::filesystem::path& dir) { ::unlink((dir / "fill").c_str()); }

// Why a full disk cannot be made here, or nothing when it can (tried in a child).
inline std::optional<std::string> full_disk_unavailable() {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return std::string("pipe: ") + std::strerror(errno);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    char dir[] = "/tmp/vl-full-disk-probe-XXXXXX";
    std::string why = ::mkdtemp(dir) ? mount_small_disk(dir).value_or("") : "mkdtemp failed";
    if (why.empty()) ::umount(dir);
    ::rmdir(dir);
    (void)!::write(pipe_fds[1], why.data(), why.size());
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string why;
  char buf[256];
  for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) why.append(buf, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!why.empty()) return "a small file system cannot be mounted here (" + why + ")";
  return std::nullopt;
}

}  // namespace vl::testing
