// The shared state of all commands, built once by the set-up step.
#pragma once
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/cached_connection.h"
#include "core/guarded.h"
#include "core/sqlite.h"
#include "lib/bible_state.h"
#include "lib/file_system.h"
#include "lib/instance_lock.h"

namespace vl {

// Lock order, where a command holds several: events_db, then songs_db, then
// Bible versions (ascending handle address), then crossrefs_db. A Bible
// command takes its connection mutexes before any registry read lock and never
// waits for a connection while holding a registry lock. index_lock comes before
// a version's mutex.
struct Dbs {
  // Taken by the set-up step; first, so that it is let go only after
  // everything else is closed.
  std::optional<InstanceLock> instance;
  Guarded<sqlite::Connection> songs_db;
  SharedGuarded<BibleHandles> bible_handles;
  SharedGuarded<std::vector<BibleVersion>> bible_list;  // sorted by name, bytewise, stable
  std::filesystem::path bibles_dir;
  Guarded<std::set<std::string>> bible_downloads;  // ids being downloaded
  std::filesystem::path search_dir;
  Guarded<sqlite::CachedConnection> crossrefs_db;
  Guarded<sqlite::Connection> events_db;
  std::filesystem::path media_dir;
  Guarded<Unit> index_lock;  // one search index check or build at a time
  std::filesystem::path data_dir;
  std::filesystem::path app_dir;
  // What durable writes go through; tests put a FaultFileSystem here.
  FileSystem* files = &real_file_system();
};

}  // namespace vl
