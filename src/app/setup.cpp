#include "app/setup.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <system_error>

#include <fmt/format.h>

#include "bible/bible_file.h"
#include "bible/registry.h"
#include "events/events_migration.h"
#include "lib/durable_file.h"
#include "lib/fs_move.h"
#include "lib/instance_lock.h"
#include "lib/log.h"
#include "lib/panic.h"
#include "lyrics/song_db.h"
#include "media/media_leftovers.h"

namespace fs = std::filesystem;

namespace vl {
namespace {

constexpr const char* kAppFolder = "vesperlumen";
constexpr const char* kLegacyFolder = "org.vesperlumen.app";
constexpr const char* kSideFiles[] = {"-wal", "-journal"};
constexpr const char* kLegacyMarker = "legacy-move.pending";
constexpr const char* kLockFile = "vesperlumen.lock";
constexpr std::uintmax_t kSmallestDatabase = 512;  // one page of the smallest size

bool path_exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

// Moves LEGACY's events store (side files first) and media folder into APP. The
// arrival of the store alone must not end the move while media is still behind,
// so a marker in APP keeps the move pending until both are in place. Every error
// is ignored.
void move_legacy_data(const fs::path& app, const fs::path& legacy) {
  if (legacy.empty()) return;
  const fs::path marker = app / kLegacyMarker;
  bool pending = path_exists(marker);
  if (!pending && (!path_exists(legacy / "events.db") || path_exists(app / "events.db"))) return;
  std::error_code ec;
  fs::create_directories(app, ec);
  if (ec) return;
  if (!pending && !write_file_durably(marker, "")) return;

  auto move_if_needed = [](const fs::path& from, const fs::path& to) {
    if (!path_exists(from) || path_exists(to)) return true;
    return bool(move_path(from, to));
  };
  bool done = move_if_needed(legacy / "media", app / "media");
  bool store_moved = true;
  for (const char* side : kSideFiles) {
    fs::path from = legacy / "events.db", to = app / "events.db";
    from += side;
    to += side;
    store_moved = store_moved && move_if_needed(from, to);
  }
  done = move_if_needed(legacy / "events.db", app / "events.db") && store_moved && done;
  if (done) fs::remove(marker, ec);
}

Status create_folder(const fs::path& p) {
  std::error_code ec;
  fs::create_directories(p, ec);
  if (ec) return fail(os_error_text(ec, p.parent_path()));
  return {};
}

std::string os_name() { return "linux"; }
std::string arch_name() {
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__aarch64__)
  return "aarch64";
#else
  return "unknown";
#endif
}

// SQLite takes a file shorter than one page for an empty database and
// writes a new store over it. Unless a journal beside it says that a first
// write was cut short (SQLite then puts it right), such a file is damaged.
bool too_short_for_a_store(const fs::path& path) {
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  if (ec || size >= kSmallestDatabase) return false;
  for (const char* side : kSideFiles) {
    fs::path p = path;
    p += side;
    if (path_exists(p)) return false;
  }
  return true;
}

// A store that keeps a write-ahead log needs room for the log's shared-memory
// file at its first read. On a full disk the connection keeps that index in
// its own memory instead (exclusive locking: only this run uses the folder),
// so that the operator can still start and make room; writes then fail with
// the disk-full message until there is room again.
Result<sqlite::Connection> open_store_connection(const fs::path& path) {
  auto db = VL_TRY(sqlite::Connection::open(path));
  if (db.query_int("SELECT count(*) FROM sqlite_master") || !db.failed_on_full_disk()) return db;
  db = VL_TRY(sqlite::Connection::open(path));
  VL_CHECK(db.exec("PRAGMA locking_mode=EXCLUSIVE"));
  log_line("INFO", "The disk of " + path.parent_path().string() +
                       " is full: the events store keeps the index of its log in memory for this run.");
  return db;
}

// The store is migrated before anything else can use it; this also makes the
// media and themes tables. A store that this start created and could not set
// up is removed again, so that the next start does not take it for a damaged one.
Result<sqlite::Connection> open_events_store(const fs::path& path) {
  const bool created = !path_exists(path);
  if (!created && too_short_for_a_store(path)) return fail(std::string("file is not a database"));
  auto db = VL_TRY(open_store_connection(path));
  if (auto migrated = events::migrate_events_db(db); !migrated) {
    if (created) {
      db = sqlite::Connection();
      std::error_code ignored;
      fs::remove(path, ignored);
    }
    return fail(std::move(migrated).error());
  }
  // Where the folder cannot keep a log, the store stays in its old mode.
  if (auto logged_writes = db.exec(kEventsStoreJournal); !logged_writes) {
    log_line("INFO", "The events store keeps its rollback journal: " + logged_writes.error().message);
  }
  return db;
}

// A failure that stops the start says which file or folder it is about:
// "The song library {path} cannot be opened: file is not a database".
template <class T>
Result<T> about(std::string_view what, const fs::path& path, std::string_view failed, Result<T> r) {
  if (!r) r.error().message = fmt::format("{} {} {}: {}", what, path.string(), failed, r.error().message);
  return r;
}

}  // namespace

Result<SetupPaths> default_setup_paths() {
  SetupPaths paths;
  std::error_code ec;
  auto exe = fs::read_symlink("/proc/self/exe", ec);
  paths.data = ec ? fs::path("data") : exe.parent_path() / "data";

  fs::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
      if (const passwd* pw = ::getpwuid(::getuid())) home = pw->pw_dir;
    }
    if (!home || !*home) return fail("The application-data folder cannot be found: there is no home folder.");
    base = fs::path(home) / ".local" / "share";
  }
  paths.app = base / kAppFolder;
  paths.legacy = base / kLegacyFolder;
  return paths;
}

Result<std::unique_ptr<Dbs>> setup(const SetupPaths& paths) {
  const fs::path& app = paths.app;
  std::error_code ec;
  fs::create_directories(app / "logs", ec);  // ignored: the log then stays empty
  if (set_log_folder(app / "logs")) {
    install_panic_hook();
    log_line("INFO", "VesperLumen " VL_VERSION " started on " + os_name() + " " + arch_name());
  }

  // Before anything else is moved, opened or tidied, no other run may be at it.
  VL_CHECK(about("The application-data folder", app, "cannot be created", create_folder(app)));
  auto instance = VL_TRY(
      about("The lock file", app / kLockFile, "cannot be opened", InstanceLock::take(app / kLockFile)));
  if (!instance) return fail(kAlreadyRunning);

  move_legacy_data(app, paths.legacy);

  auto songs = VL_TRY(about("The song library", app / "songs.db", "cannot be opened",
                            lyrics::open_songs_db(app / "songs.db", paths.data / "songs.db")));
  auto events = VL_TRY(
      about("The events store", app / "events.db", "cannot be opened", open_events_store(app / "events.db")));

  // What runs that ended during an import or a delete left behind.
  media::tidy_media_library(events, app / "media");

  auto bibles = app / "bibles";
  VL_CHECK(about("The Bible folder", bibles, "cannot be created", create_folder(bibles)));
  bible::remove_old_bible_files(bibles);
  auto installed = bible::scan_installed_bibles(paths.data, bibles);
  auto crossref_path = paths.data / "crossrefs.sqlite";
  auto crossrefs = VL_TRY(about("The cross-reference database", crossref_path, "cannot be opened",
                                bible::open_bible_readonly(crossref_path)));

  auto dbs = std::make_unique<Dbs>();
  dbs->instance = std::move(instance);
  *dbs->songs_db.lock().value() = std::move(songs);
  *dbs->events_db.lock().value() = std::move(events);
  *dbs->bible_handles.write().value() = std::move(installed.handles);
  *dbs->bible_list.write().value() = std::move(installed.list);
  *dbs->crossrefs_db.lock().value() = sqlite::CachedConnection(std::move(crossrefs));
  dbs->bibles_dir = bibles;
  dbs->search_dir = app / "search";
  dbs->media_dir = app / "media";
  dbs->data_dir = paths.data;
  dbs->app_dir = app;
  return dbs;
}

}  // namespace vl
