// The log folder is fixed once per process: the tests of one program share it,
// and it is removed when the program ends.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <string>

#include "lib/log.h"
#include "support/files.h"

namespace vl::testing {

inline std::filesystem::path shared_log_folder() {
  if (auto f = log_folder()) return *f;
  struct Folder {
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("vl-log-" + std::to_string(::getpid()));
    Folder() {
      std::filesystem::remove_all(path);
      std::filesystem::create_directories(path);
      set_log_folder(path);
    }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Folder folder;
  return folder.path;
}

// How many "ERROR" lines the shared log holds, so a test can count what a call wrote.
inline int error_line_count() {
  std::string log = read_file(log_file_path(shared_log_folder()));
  int n = 0;
  for (std::size_t p = log.find("Z ERROR "); p != std::string::npos; p = log.find("Z ERROR ", p + 1)) ++n;
  return n;
}

}  // namespace vl::testing
