// The set-up step: folders, log, legacy move, stores and the shared state.
#pragma once
#include <filesystem>
#include <memory>

#include "core/result.h"
#include "lib/dbs.h"

namespace vl {

struct SetupPaths {
  std::filesystem::path data;    // read-only files beside the program
  std::filesystem::path app;     // per-user application data
  std::filesystem::path legacy;  // the older identifier's folder (may be empty)
};

// DATA beside the executable, APP under $XDG_DATA_HOME (or ~/.local/share),
// LEGACY as APP's sibling. Fails when no home folder can be found.
Result<SetupPaths> default_setup_paths();

// What setup answers when another run holds the application-data folder: no
// failure, the start just ends.
inline constexpr const char* kAlreadyRunning = "VesperLumen is already running.";

// How the events store is run once migrated: a write-ahead log synced on every
// commit, so a commit costs one fsync (a rollback journal costs three or four)
// and still survives a crash.
inline constexpr const char* kEventsStoreJournal = "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;";

// Runs every step after the menu; its error text stops the start.
Result<std::unique_ptr<Dbs>> setup(const SetupPaths& paths);

}  // namespace vl
