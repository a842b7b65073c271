// The shared state of all commands, built once by the set-up step.
#pragma once
#include <filesystem>
#include <optional>

#include "core/guarded.h"
#include "core/sqlite.h"
#include "lib/file_system.h"
#include "lib/instance_lock.h"

namespace vl {

struct Dbs {
  // Taken by the set-up step; first, so that it is let go only after
  // everything else is closed.
  std::optional<InstanceLock> instance;
  Guarded<sqlite::Connection> songs_db;
  std::filesystem::path bibles_dir;
  std::filesystem::path search_dir;
  Guarded<sqlite::Connection> events_db;
  std::filesystem::path media_dir;
  std::filesystem::path data_dir;
  std::filesystem::path app_dir;
  // What durable writes go through; tests put a FaultFileSystem here.
  FileSystem* files = &real_file_system();
};

}  // namespace vl
