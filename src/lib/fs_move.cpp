#include "lib/fs_move.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace fs = std::filesystem;

namespace vl {
namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

std::error_code fsync_path(const fs::path& p, int flags) {
  int fd = ::open(p.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return last_error();
  std::error_code ec;
  if (::fsync(fd) != 0) ec = last_error();
  ::close(fd);
  return ec;
}

fs::path temp_sibling(const fs::path& target) {
  fs::path t = target;
  t += ".part";
  return t;
}

}  // namespace

std::error_code copy_dir_recursive(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  fs::create_directories(target, ec);
  if (ec) return ec;
  for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
    const auto& entry = *it;
    auto dest = target / entry.path().filename();
    if (entry.is_directory(ec) && !entry.is_symlink(ec)) {
      if (auto e = copy_dir_recursive(entry.path(), dest)) return e;
    } else {
      if (auto e = copy_file_durably(entry.path(), dest)) return e;
    }
  }
  return ec;
}

std::error_code copy_file_durably(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  auto tmp = temp_sibling(target);
  fs::copy_file(source, tmp, fs::copy_options::overwrite_existing, ec);
  if (!ec) ec = fsync_path(tmp, O_RDONLY);
  if (!ec) fs::rename(tmp, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(tmp, ignored);
  }
  return ec;
}

std::error_code move_path(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  fs::rename(source, target, ec);
  if (!ec) return {};
  bool is_dir = fs::is_directory(source, ec);
  if (ec) return ec;
  if (is_dir) {
    auto tmp = temp_sibling(target);
    std::error_code ignored;
    fs::remove_all(tmp, ignored);
    ec = copy_dir_recursive(source, tmp);
    if (!ec) fs::rename(tmp, target, ec);
    if (ec) {
      fs::remove_all(tmp, ignored);
      return ec;
    }
    fs::remove_all(source, ignored);
  } else {
    ec = copy_file_durably(source, target);
    if (ec) return ec;
    std::error_code ignored;
    fs::remove(source, ignored);
  }
  return {};
}

std::error_code write_file_durably(const fs::path& path, std::string_view bytes) {
  auto tmp = temp_sibling(path);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return last_error();
  std::error_code ec;
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ec = last_error();
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (!ec && ::fsync(fd) != 0) ec = last_error();
  if (::close(fd) != 0 && !ec) ec = last_error();
  if (!ec) fs::rename(tmp, path, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(tmp, ignored);
  }
  return ec;
}

}  // namespace vl
