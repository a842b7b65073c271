/*
 * Runs the start-up step on throwaway profile folders and checks what it returns and what it
 * leaves on disk and in the log. The fixture seeds a data folder, a test arranges the application
 * or legacy folder, and a forked child calls setup while the parent inspects the files afterwards.
 * A child reports a failed check by its exit code, which tells the parent which step went wrong.
 * The folders outlive the children, so several children in one test act as successive starts of
 * the program.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "app/setup.h"
#include "core/disk_full.h"
#include "lib/log.h"
#include "lib/panic.h"
#include "support/bible_fixtures.h"
#include "support/events_fixture.h"
#include "support/files.h"
#include "support/full_disk.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace vl {
namespace {

// The set-up step fixes process-wide state (log folder, crash hook), so each case
// runs it in a forked child; this suite's own process never runs it.
class SetupStep : public ::testing::Test {
 protected:
  // Only DATA is seeded. APP and the legacy folder do not exist yet, so a test that needs them
  // makes them before its child runs.
  void SetUp() override { make_seed(paths().data); }
  // Static and free of tmp_, so the table tests can seed a separate folder for each case.
  // copy_file throws when songs.db is already there, so a folder can be seeded only once.
  static void make_seed(const fs::path& data) {
    fs::create_directories(data);
    fs::copy_file(VL_SEED_SONGS_DB, data / "songs.db");
    testing::write_crossrefs(data / "crossrefs.sqlite");
  }
  // DATA lies outside xdg, while APP and the legacy folder share it. The full-disk tests rely on
  // this: they mount the small disk on xdg, and the seed files stay out of its reach.
  SetupPaths paths() const { return {tmp_ / "data", tmp_ / "xdg" / "vesperlumen", tmp_ / "xdg" / "old-app"}; }
  fs::path log() const { return paths().app / "logs" / "vesperlumen.log"; }
  testing::TempDir tmp_;
};

// The final exit(0) is reached only when the body falls through, so any other code marks a failed
// step. The body is a single macro argument: a comma outside parentheses would split it, and
// braces do not prevent that.
#define IN_CHILD(body) EXPECT_EXIT({ body; std::exit(0); }, ::testing::ExitedWithCode(0), "")

// Neither APP nor the legacy folder exists here, so everything found afterwards was made by this
// one start.
TEST_F(SetupStep, EmptyProfileGetsItsFolderTreeAndTheStartLineFirst) {
  IN_CHILD({
    log_line("INFO", "before the folder is fixed");
    auto dbs = setup(paths());
    if (!dbs) std::exit(2);
  });
  auto app = paths().app;
  for (const char* p : {"logs", "bibles", "songs.db", "events.db"}) EXPECT_TRUE(fs::exists(app / p)) << p;
  auto events = sqlite::Connection::open(app / "events.db").value();
  // 11 is the current schema version, the same as the highest one the events fixture can build. A
  // schema change has to raise it here and in the migration tests.
  EXPECT_EQ(events.user_version().value(), 11);
  EXPECT_EQ(events.query_int("SELECT count(*) FROM media").value(), 0);
  EXPECT_EQ(events.query_int("SELECT count(*) FROM themes WHERE id BETWEEN 1 AND 8").value(), 8);
  std::string text = testing::read_file(log());
  EXPECT_NE(text.find("Z INFO VesperLumen 0.1.0 started on linux "), std::string::npos) << text;
  // When the first newline is also the last character, the file holds one line, so the line logged
  // before setup is not in it. With an empty file both sides would wrap to npos, but the check
  // above has already failed then.
  EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line only: " << text;
}

TEST_F(SetupStep, LegacyDataMovesOnceWithItsSideFiles) {
  auto legacy = paths().legacy;
  fs::create_directories(legacy / "media" / "thumbs");
  // Version 5 is older than the current 11, so this start has to move the store and then migrate
  // it. The backup name checked below, bak-v5, carries this number.
  testing::build_events_store(legacy / "events.db", 5, {.events = 1, .items_per_event = 2});
  std::ofstream(legacy / "events.db-journal");  // an empty journal is not hot
  std::ofstream(legacy / "media" / "a.jpg") << "jpg";
  std::ofstream(legacy / "media" / "thumbs" / "a.jpg") << "t";
  // A file that is neither the store nor media. It must stay where it is, so the move may not
  // simply rename or clear the whole legacy folder.
  std::ofstream(legacy / "keep.txt") << "k";
  IN_CHILD({
    if (!setup(paths())) std::exit(2);
  });
  auto app = paths().app;
  auto moved = sqlite::Connection::open(app / "events.db").value();
  EXPECT_EQ(moved.query_int("SELECT count(*) FROM events").value(), 1);
  EXPECT_EQ(moved.user_version().value(), 11) << "the moved store is migrated";
  EXPECT_TRUE(fs::exists(app / "events.db.bak-v5"));
  // SQLite finds a journal by the name of the store beside it, so the journal may not stay in the
  // old folder once the store has left.
  EXPECT_FALSE(fs::exists(legacy / "events.db-journal"));
  EXPECT_EQ(testing::read_file(app / "media" / "thumbs" / "a.jpg"), "t");
  EXPECT_FALSE(fs::exists(legacy / "events.db"));
  EXPECT_FALSE(fs::exists(legacy / "media"));
  EXPECT_TRUE(fs::exists(legacy / "keep.txt"));
}

TEST_F(SetupStep, NothingMovesWhenTheNewStoreExists) {
  auto legacy = paths().legacy;
  fs::create_directories(legacy / "media");
  std::ofstream(legacy / "events.db") << "old";
  std::ofstream(legacy / "media" / "a.jpg") << "jpg";
  // The child builds APP's store before calling setup. Writing the user version, even 0, gives the
  // file its first page; an events.db of zero bytes would be refused by setup. Exit code 3 means
  // this preparation failed, 2 that setup did.
  IN_CHILD({
    fs::create_directories(paths().app);
    auto store = sqlite::Connection::open(paths().app / "events.db");
    if (!store || !store->set_user_version(0)) std::exit(3);
    if (!setup(paths())) std::exit(2);
  });
  EXPECT_TRUE(fs::exists(legacy / "events.db"));
  EXPECT_TRUE(fs::exists(legacy / "media" / "a.jpg"));
  EXPECT_FALSE(fs::exists(paths().app / "media"));
}

TEST_F(SetupStep, MediaThatCannotMoveIsRetriedAtTheNextStart) {
  auto legacy = paths().legacy;
  fs::create_directories(legacy / "media");
  std::ofstream(legacy / "media" / "a.jpg") << "jpg";
  // Plain text rather than a database, so its bytes show exactly which file ended up in APP.
  std::ofstream(legacy / "events.db") << "old";
  // A dangling link where the media folder must go makes every way of moving it fail.
  fs::create_directories(paths().app);
  fs::create_symlink(tmp_ / "nowhere", paths().app / "media");
  // The result is dropped on purpose: "old" is not a database, so setup cannot succeed in this
  // test. Only what was moved matters.
  IN_CHILD({ (void)setup(paths()); });
  EXPECT_EQ(testing::read_file(paths().app / "events.db"), "old");  // the store is never left behind
  EXPECT_TRUE(fs::exists(legacy / "media" / "a.jpg"));
  // A failed attempt may leave no partial copy behind, and the original above must still be
  // complete.
  EXPECT_FALSE(fs::exists(paths().app / "media.part"));
  // Once the obstacle is gone, the next start finishes the move although APP has its store.
  fs::remove(paths().app / "media");
  IN_CHILD({ (void)setup(paths()); });
  EXPECT_EQ(testing::read_file(paths().app / "media" / "a.jpg"), "jpg");
  EXPECT_FALSE(fs::exists(legacy / "media"));
  // The pending mark has to go with the finished move. A store in APP otherwise stops legacy media
  // from being moved, as the test before this one shows.
  EXPECT_FALSE(fs::exists(paths().app / "legacy-move.pending"));
}

TEST_F(SetupStep, BiblesAreCleanedUpThenScannedBuiltInFirst) {
  auto bibles = paths().app / "bibles";
  testing::FixtureBible b;
  b.book("JHN", "John", 21).chapter("JHN", 3, 16);
  b.title = "Built in";
  testing::write_bible(paths().data / "kjv.sqlite", b);
  b.title = "Downloaded";
  // Same file name as the built-in Bible but another title. The two count as one entry and the
  // built-in copy wins, so the list holds kjv and web, not three Bibles.
  testing::write_bible(bibles / "kjv.sqlite", b);
  testing::write_bible(bibles / "web.sqlite", b);
  testing::write_bible(bibles / "gone.sqlite.part", b);
  testing::write_bible(bibles / "web.sqlite.old", b);
  // The clean-up applies to the downloads in APP. The same suffix in DATA must be left alone.
  std::ofstream(paths().data / "keep.sqlite.old") << "x";
  // Exit code 3 stands for a wrong list, 4 for the open handles, 5 for the search folder and 6 for
  // the cross-references. The search folder must be known after a start but not yet created.
  IN_CHILD({
    auto dbs = setup(paths());
    if (!dbs) std::exit(2);
    auto list = **(*dbs)->bible_list.read();
    if (list.size() != 2 || list[0].name != "Built in" || list[0].removable || list[1].id != "web") std::exit(3);
    if ((*dbs)->bible_handles.read().value()->size() != 2) std::exit(4);
    if ((*dbs)->search_dir != paths().app / "search" || fs::exists(paths().app / "search")) std::exit(5);
    if (!(*dbs)->crossrefs_db.lock().value()->db().prepare("SELECT votes FROM cross_references")) std::exit(6);
  });
  EXPECT_FALSE(fs::exists(bibles / "gone.sqlite.part"));
  EXPECT_FALSE(fs::exists(bibles / "web.sqlite.old"));
  EXPECT_TRUE(fs::exists(bibles / "web.sqlite"));
  EXPECT_TRUE(fs::exists(paths().data / "keep.sqlite.old"));
}

TEST_F(SetupStep, FailuresThatStopTheStartNameTheFileAndCarryTheFacilitysText) {
  // One way to spoil a seeded profile, and the path and wording the failure must then carry.
  // arrange runs after make_seed, so it can delete a seed file as well as add a bad one.
  struct Case {
    const char* what;
    std::function<void(const SetupPaths&)> arrange;
    const char* named;  // under APP; "" for APP itself
    const char* error_part;
    bool in_data = false;  // named is under DATA instead
  };
  auto write = [](const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << bytes;
  };
  // The songs.db cases put something in APP before the first start. Setup has to fail on it rather
  // than replace it with the seed, since that file could be the user's own library.
  const Case cases[] = {
      {"app folder is a file", [&](const SetupPaths& p) { write(p.app, "x"); }, "",
       "The application-data folder "},
      {"bibles folder is a file", [&](const SetupPaths& p) { write(p.app / "bibles", "x"); }, "bibles",
       "The Bible folder "},
      {"events store from a newer release",
       [](const SetupPaths& p) {
         fs::create_directories(p.app);
         auto db = sqlite::Connection::open(p.app / "events.db").value();
         // 12 is one above the current 11, the smallest version that counts as newer. The
         // arranging runs in the parent, so a failure here aborts the whole test program.
         if (!db.set_user_version(12)) std::abort();
       },
       "events.db", "The events store comes from a newer version of VesperLumen"},
      {"events store is not a database", [&](const SetupPaths& p) { write(p.app / "events.db", std::string(4096, 'g')); },
       "events.db", "cannot be opened: file is not a database"},
      {"events store is empty", [&](const SetupPaths& p) { write(p.app / "events.db", ""); }, "events.db",
       "cannot be opened: file is not a database"},
      {"events store is one byte", [&](const SetupPaths& p) { write(p.app / "events.db", "g"); }, "events.db",
       "cannot be opened: file is not a database"},
      {"no cross-reference database", [](const SetupPaths& p) { fs::remove(p.data / "crossrefs.sqlite"); },
       "crossrefs.sqlite", "cannot be opened: unable to open database file", true},
      {"song library is not a database", [&](const SetupPaths& p) { write(p.app / "songs.db", std::string(4096, 'g')); },
       "songs.db", "cannot be opened: file is not a database"},
      {"song library is a folder", [](const SetupPaths& p) { fs::create_directories(p.app / "songs.db"); }, "songs.db",
       "cannot be opened: unable to open database file"},
      {"song library is empty", [&](const SetupPaths& p) { write(p.app / "songs.db", ""); }, "songs.db",
       "cannot be opened: "},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    SetupPaths p{dir / "data", dir / "xdg" / "vesperlumen", dir / "xdg" / "old"};
    make_seed(p.data);
    c.arrange(p);
    // in_data selects DATA; otherwise a first character in named selects a file under APP. The
    // plain folder needs its own branch, because joining an empty name would add a trailing
    // separator that the message does not have.
    const std::string named = (c.in_data ? p.data / c.named : *c.named ? p.app / c.named : p.app).string();
    // 101 is the exit status panic ends with. The path goes into a regular expression, where its
    // dots match any character, so the exact text is compared again in the log below.
    EXPECT_EXIT(
        {
          auto r = setup(p);
          if (r) std::exit(0);
          // As at start: the failure ends the program with a PANIC line.
          panic("set-up failed: " + r.error().message);
        },
        ::testing::ExitedWithCode(101), "set-up failed: .*" + named)
        << c.what;
    // When APP itself is a file there can be no log folder, and the check on stderr above is the
    // only one for that case.
    if (fs::exists(p.app / "logs" / "vesperlumen.log")) {
      std::string text = testing::read_file(p.app / "logs" / "vesperlumen.log");
      EXPECT_NE(text.find(" PANIC set-up failed: "), std::string::npos) << c.what;
      // The space after the path makes sure that the name ends there: "events.db " does not match
      // a message about events.db-wal.
      EXPECT_NE(text.find(named + " "), std::string::npos) << c.what << "\n" << text;
      EXPECT_NE(text.find(c.error_part), std::string::npos) << c.what << "\n" << text;
    }
  }
}

TEST_F(SetupStep, ANewEventsStoreIsNeverTooShortAndAShortOneIsLeftAsItIs) {
  IN_CHILD({
    if (!setup(paths())) std::exit(2);
  });
  // 512 bytes is SQLite's smallest page size, so a store with even one page is at least this long.
  // A shorter file cannot be a finished store.
  EXPECT_GE(fs::file_size(paths().app / "events.db"), 512u);
  IN_CHILD({
    if (!setup(paths())) std::exit(2);
  });

  fs::remove(paths().app / "events.db");
  std::ofstream(paths().app / "events.db") << "";
  IN_CHILD({
    if (setup(paths())) std::exit(3);
  });
  // Refusing the file must not change it: still zero bytes, not a fresh store written over it.
  EXPECT_EQ(fs::file_size(paths().app / "events.db"), 0u);
  // A first write that was cut short leaves its journal: SQLite sets it right.
  std::ofstream(paths().app / "events.db-journal") << "";
  IN_CHILD({
    if (!setup(paths())) std::exit(2);
  });
}

// The store commits to a write-ahead log; a run that dies right after a commit,
// its connection never closed, leaves the change for the next start.
TEST_F(SetupStep, ACommitToTheEventsStoreOutlivesACrash) {
  // _Exit runs no destructors and no exit handlers, so the connection is never closed. The status
  // 0 the parent sees comes from that call, not from the macro's own exit.
  IN_CHILD({
    auto dbs = setup(paths());
    if (!dbs) std::exit(2);
    if (!(*dbs)->events_db.lock().value()->exec("UPDATE themes SET name='Kept' WHERE id=1")) std::exit(3);
    std::_Exit(0);
  });
  // SQLite deletes the log when the last connection closes cleanly, so its presence proves that
  // the child really died with the commit still in it.
  EXPECT_TRUE(fs::exists(paths().app / "events.db-wal"));
  IN_CHILD({
    auto dbs = setup(paths());
    if (!dbs) std::exit(2);
    auto db = (*dbs)->events_db.lock().value();
    if (db->query_int("SELECT count(*) FROM themes WHERE id=1 AND name='Kept'").value() != 1) std::exit(4);
  });
}

TEST_F(SetupStep, ASecondRunOnTheSameFolderIsToldThatOneIsRunning) {
  // first stays alive during the second call, which must fail even inside the same process.
  // reset() then gives up what first held, and the third call succeeds.
  IN_CHILD({
    auto first = setup(paths());
    if (!first) std::exit(2);
    auto second = setup(paths());
    if (second || second.error() != kAlreadyRunning) std::exit(3);
    first->reset();
    if (!setup(paths())) std::exit(4);
  });
  // The lock lives and dies with the process: a run that was killed holds none.
  EXPECT_EXIT(
      {
        if (!setup(paths())) std::exit(2);
        ::raise(SIGKILL);
      },
      ::testing::KilledBySignal(SIGKILL), "");
  IN_CHILD({
    if (!setup(paths())) std::exit(2);
  });
}

TEST_F(SetupStep, TheStartTidiesTheMediaFolderWithoutMakingOne) {
  IN_CHILD({
    if (!setup(paths())) std::exit(2);
  });
  EXPECT_FALSE(fs::exists(paths().app / "media"));
  {
    // The inner block closes this connection before the next child starts on the same store.
    auto db = sqlite::Connection::open(paths().app / "events.db").value();
    // Row 1 names its file and is complete. Row 2 has a NULL file, which marks an import that
    // never finished.
    ASSERT_TRUE(db.exec("INSERT INTO media (id, kind, name, file) VALUES (1, 'image', 'kept', '1.png'), "
                        "(2, 'video', 'half done', NULL)"));
  }
  fs::create_directories(paths().app / "media");
  // One file that a row names, one that no row names, one temporary import file and one unrelated
  // file. Only the temporary one may be deleted.
  for (const char* name : {"1.png", "2.mp4", ".import-4242-0.tmp", "notes.txt"})
    std::ofstream(paths().app / "media" / name) << "x";
  IN_CHILD({
    if (!setup(paths())) std::exit(2);
  });
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(paths().app / "media")) left.push_back(e.path().filename().string());
  // directory_iterator gives no fixed order, so the names are sorted before they are compared with
  // a fixed list.
  std::sort(left.begin(), left.end());
  // The half-done row goes; "2.mp4", which no row names now, is the operator's and stays.
  EXPECT_EQ(left, (std::vector<std::string>{"1.png", "2.mp4", "notes.txt"}));
  auto db = sqlite::Connection::open(paths().app / "events.db").value();
  EXPECT_EQ(db.query_int("SELECT group_concat(id) FROM media").value(), 1);
}

// The operator must be able to start on a full disk to make room: the
// libraries are read, and a write says that the disk is full and where.
TEST_F(SetupStep, OnAFullDiskTheStartReadsTheStoresAndAWriteSaysTheDiskIsFull) {
  if (auto why = testing::full_disk_unavailable()) GTEST_SKIP() << *why;
  // The first start runs while there is room, so both stores exist before the disk fills, and its
  // result is gone by the end of its if statement. Both stores lie in APP, so both writes must
  // give the same message. After make_room the same connection has to write again without being
  // reopened.
  EXPECT_EXIT(
      {
        if (testing::mount_small_disk(paths().app.parent_path())) std::exit(2);
        if (auto first = setup(paths()); !first) std::exit(3);
        testing::fill_disk(paths().app.parent_path());
        auto dbs = setup(paths());
        if (!dbs) {
          // Exit code 4 alone would not say why; gtest prints the child's stderr when the
          // expectation fails.
          std::fprintf(stderr, "setup failed: %s\n", dbs.error().message.c_str());
          std::exit(4);
        }
        auto songs = (*dbs)->songs_db.lock().value();
        auto events = (*dbs)->events_db.lock().value();
        if (songs->query_int("SELECT count(*) FROM songs").value_or(0) == 0) std::exit(5);
        if (events->query_int("SELECT count(*) FROM themes").value_or(0) != 8) std::exit(6);
        const std::string expected = disk_full_message(paths().app);
        auto event = events->exec("INSERT INTO events (name) VALUES ('Sunday')");
        auto song = songs->exec("UPDATE songs SET title = title || ' (copy)'");
        if (event || event.error().message != expected || song || song.error().message != expected) std::exit(7);
        testing::make_room(paths().app.parent_path());
        if (!events->exec("INSERT INTO events (name) VALUES ('Sunday')")) std::exit(8);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(SetupStep, AStartThatCannotGoOnOnAFullDiskSaysTheDiskIsFullAndWhere) {
  if (auto why = testing::full_disk_unavailable()) GTEST_SKIP() << *why;
  struct Case {
    const char* what;
    const char* removed;  // before the disk fills up
    int events_version;  // 0: as the first start left it
  };
  // Each case leaves the second start something it has to write: a missing store to create, or a
  // version 5 store to migrate to 11. Merely reading would succeed on a full disk, as the test
  // above shows.
  for (const Case& c : {Case{"no song library", "songs.db", 0}, Case{"no events store", "events.db", 0},
                        Case{"an events store to upgrade", "events.db", 5}}) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    SetupPaths p{dir / "data", dir / "xdg" / "vesperlumen", dir / "xdg" / "old"};
    make_seed(p.data);
    // The old store is removed first because build_events_store creates its tables and would fail
    // on existing ones, and it is built before the disk fills because it needs room itself. Exit
    // code 4 means that setup wrongly succeeded, 5 that its message lacks the disk-full text.
    EXPECT_EXIT(
        {
          if (testing::mount_small_disk(p.app.parent_path())) std::exit(2);
          if (auto first = setup(p); !first) std::exit(3);
          fs::remove(p.app / c.removed);
          if (c.events_version) testing::build_events_store(p.app / "events.db", c.events_version);
          testing::fill_disk(p.app.parent_path());
          auto r = setup(p);
          if (r) std::exit(4);
          std::fprintf(stderr, "%s\n", r.error().message.c_str());
          std::exit(r.error().message.find(disk_full_message(p.app)) == std::string::npos ? 5 : 0);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST_F(SetupStep, CrashesOfAnyKindLeaveAPanicLine) {
  // An exception that leaves a thread's function calls std::terminate and never reaches join.
  // EXPECT_DEATH accepts any non-zero ending, even the exit(2) of a failed setup, so the log text
  // is the real proof.
  EXPECT_DEATH(
      {
        if (!setup(paths())) std::exit(2);
        std::thread([] { throw std::runtime_error("boom in a task"); }).join();
      },
      "");
  std::string text = testing::read_file(log());
  EXPECT_NE(text.find(" PANIC uncaught exception std::runtime_error: boom in a task\nbacktrace:"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("SIGABRT"), std::string::npos) << "the abort after the report is not reported twice";

  // Without this the second check would read a log that still holds the first crash.
  fs::remove(log());
  EXPECT_DEATH(
      {
        if (!setup(paths())) std::exit(2);
        ::raise(SIGSEGV);
      },
      "");
  text = testing::read_file(log());
  EXPECT_NE(text.find(" PANIC received SIGSEGV\nbacktrace:\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace vl
