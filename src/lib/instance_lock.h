// One running program per application-data folder: a second one would share
// the stores, the media folder and the start's clean-up of it with the first.
#pragma once
#include <filesystem>
#include <optional>

#include "core/result.h"

namespace vl {

class InstanceLock {
 public:
  // Locks the file (created when missing, mode 0600). Absent when another
  // process holds it; the lock goes with the process, however it ends. Errors
  // are the system's text.
  static Result<std::optional<InstanceLock>> take(const std::filesystem::path& file);

  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  ~InstanceLock();

 private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace vl
