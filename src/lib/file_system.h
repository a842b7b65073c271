// The file-system calls of the durable write, behind one seam so that tests can
// fail any of them or drop what was not synced (support/fault_file_system.h).
#pragma once
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "core/result.h"

namespace vl {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // A new file opened for writing (O_CREAT|O_EXCL): fails when the name exists.
  virtual Result<int> create_exclusive(const std::filesystem::path& path) = 0;
  // Writes all of bytes.
  virtual Status write(int fd, std::string_view bytes) = 0;
  virtual Status sync(int fd) = 0;
  virtual Status close(int fd) = 0;
  virtual Status rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  virtual Status sync_folder(const std::filesystem::path& folder) = 0;
  // A name that is not there is no error.
  virtual Status remove(const std::filesystem::path& path) = 0;
  // Copies `from` from its start into `to` (a new, empty file) by the kernel's
  // own copy, at most `limit` bytes; holes of a sparse source stay holes.
  // Answers how many bytes `to` holds: more than the source had when the copy
  // began if it grew meanwhile, but never more than limit.
  virtual Result<std::uint64_t> copy_data(int from, int to, std::uint64_t limit) = 0;
};

// The operating system's, for the program.
FileSystem& real_file_system();

}  // namespace vl
