// The log folder is fixed once per process; the tests of one suite share it.
#pragma once
#include <unistd.h>

#include <filesystem>

#include "lib/log.h"

namespace vl::testing {

inline std::filesystem::path shared_log_folder() {
  if (auto f = log_folder()) return *f;
  auto p = std::filesystem::temp_directory_path() / ("vl-log-" + std::to_string(::getpid()));
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  set_log_folder(p);
  return p;
}

}  // namespace vl::testing
