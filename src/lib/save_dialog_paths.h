// The paths the native save dialog returned during this run: the only places
// a command writes a file the page names.
#pragma once
#include <filesystem>
#include <mutex>
#include <set>

namespace vl {

class SaveDialogPaths {
 public:
  void remember(const std::filesystem::path& path) {
    std::lock_guard lock(mutex_);
    paths_.insert(path.lexically_normal());
  }
  bool contains(const std::filesystem::path& path) const {
    std::lock_guard lock(mutex_);
    return paths_.count(path.lexically_normal()) > 0;
  }

 private:
  mutable std::mutex mutex_;
  std::set<std::filesystem::path> paths_;
};

}  // namespace vl
