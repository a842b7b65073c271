/*
 * Checks that an events store of any supported age is brought to schema version 11 without losing
 * data, and that whatever interrupts the upgrade leaves a store the next start can handle. Old
 * stores are built on disk, migrated, and compared with a freshly created one in shape and with
 * their own earlier rows in content. Failures are produced by SQLite's authorizer callback, by a
 * file system that fails chosen operations, and by ending a child process in mid-transaction. A
 * backup of the old file is made before an upgrade, and several tests open it to see that it holds
 * the old version.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "events/events_migration.h"
#include "events/store_backup.h"
#include "support/events_fixture.h"
#include "support/fault_file_system.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace vl::events {
namespace {

namespace fs = std::filesystem;
using vl::testing::build_events_store;
using vl::testing::StoreColumn;

// Returns the first column of each row as text, with NULL written as the word. A query that fails
// stops the test through value(), so a broken query is not mistaken for an empty result.
std::vector<std::string> strings(sqlite::Connection& db, const std::string& sql) {
  std::vector<std::string> out;
  auto st = db.prepare(sql).value();
  while (st.step().value()) out.push_back(st.is_null(0) ? "NULL" : st.get_text(0));
  return out;
}

// Every column's name, type, NOT NULL, default and key flag, in table order.
std::vector<std::string> shape(sqlite::Connection& db, const std::string& table) {
  // The name notnull needs its quotes because SQLite also knows it as an operator.
  return strings(db, "SELECT name || ' ' || type || ' ' || \"notnull\" || ' ' || coalesce(dflt_value, '-') || ' ' || "
                     "pk FROM pragma_table_info('" + table + "')");
}

// The rows of a table as text, limited to the given columns.
std::vector<std::string> rows(sqlite::Connection& db, const std::string& table,
                              const std::vector<StoreColumn>& columns) {
  // Builds one expression for all columns, such as quote(id) || '|' || quote(name). The quote
  // function keeps types apart: the number 1 stays 1, the text 1 becomes '1', and NULL becomes the
  // word NULL and does not blank the row.
  std::string expr;
  for (const auto& c : columns) expr += (expr.empty() ? "" : " || '|' || ") + ("quote(" + c.name + ")");
  return strings(db, "SELECT " + expr + " FROM " + table + " ORDER BY rowid");
}

// Leaves the second field of each column empty, since rows() uses only the name.
std::vector<StoreColumn> columns_of(sqlite::Connection& db, const std::string& table) {
  std::vector<StoreColumn> out;
  for (auto& name : strings(db, "SELECT name FROM pragma_table_info('" + table + "')")) out.push_back({name, ""});
  return out;
}

// Everything a store holds: its version, schema and every row of every table.
// Opened for writing, as a start would, so that a crash's journal is rolled back.
std::string content(const fs::path& file) {
  auto db = sqlite::Connection::open(file).value();
  std::string out = "v" + std::to_string(db.user_version().value()) + "\n";
  // Sorting by name makes the text independent of the order in which tables and indexes were
  // created, so two snapshots can be compared as strings.
  for (const auto& sql : strings(db, "SELECT type || ' ' || name || ': ' || sql FROM sqlite_master ORDER BY name")) {
    out += sql + "\n";
  }
  for (const auto& table : strings(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")) {
    for (const auto& row : rows(db, table, columns_of(db, table))) out += table + " " + row + "\n";
  }
  return out;
}

// Columns that a migration added hold their declared default (or NULL).
void expect_added_columns_at_default(sqlite::Connection& db, const std::string& table,
                                     const std::vector<StoreColumn>& old) {
  auto st = db.prepare("SELECT name, dflt_value FROM pragma_table_info('" + table + "')").value();
  while (st.step().value()) {
    std::string name = st.get_text(0);
    // Columns the old store already had may hold anything and are compared with their earlier
    // values elsewhere.
    if (std::any_of(old.begin(), old.end(), [&](const auto& c) { return c.name == name; })) continue;
    // The default is stored as SQL source, so a text default arrives with its quotes and can be
    // placed in the query as it is.
    std::string expected = st.is_null(1) ? "NULL" : st.get_text(1);
    // IS NOT also compares with NULL, where <> would give NULL and count no row at all. The count
    // is of rows that deviate, so 0 is the pass.
    EXPECT_EQ(db.query_int("SELECT count(*) FROM " + table + " WHERE " + name + " IS NOT " + expected).value(), 0)
        << table << "." << name;
  }
}

// Opens, migrates and closes, as one start of the program would. The connection is gone on return,
// so tests can open or read the file without a lock left over.
Status migrate_file(const fs::path& file) {
  auto db = VL_TRY(sqlite::Connection::open(file));
  return migrate_events_db(db);
}

// Holds a folder for the store and the column lists of a store made from nothing, which serve as
// the reference for upgraded ones.
class EventsMigration : public ::testing::Test {
 protected:
  void SetUp() override {
    // An in-memory store leaves the temporary folder empty, which matters to tests that look at
    // which files exist.
    auto fresh = sqlite::Connection::open(":memory:").value();
    ASSERT_TRUE(migrate_events_db(fresh));
    fresh_events_ = shape(fresh, "events");
    fresh_items_ = shape(fresh, "event_items");
  }
  fs::path store() const { return tmp_ / "events.db"; }
  vl::testing::TempDir tmp_;
  std::vector<std::string> fresh_events_, fresh_items_;
};

TEST_F(EventsMigration, ANewFileEndsAtVersion11WithEveryTableAndTheBuiltInThemes) {
  ASSERT_TRUE(migrate_file(store()));
  auto db = sqlite::Connection::open(store()).value();
  EXPECT_EQ(db.user_version().value(), 11);
  auto names = [&](const std::string& t) { return strings(db, "SELECT name FROM pragma_table_info('" + t + "')"); };
  EXPECT_EQ(names("events"), (std::vector<std::string>{"id", "name", "date", "created_at", "bg_mode", "bg_color",
                                                       "bg_media", "bg_dim", "bg_text", "bg_fit", "theme_id",
                                                       "template"}));
  EXPECT_EQ(names("event_items"),
            (std::vector<std::string>{"id", "event_id", "position", "kind", "title", "song_id", "lang",
                                      "translations", "book", "chapter", "verse_start", "verse_end", "body",
                                      "timer_mode", "duration_secs", "target_time", "clock_format", "show_seconds",
                                      "bg_mode", "bg_color", "bg_media", "bg_dim", "bg_text", "bg_fit", "transition",
                                      "theme_id", "media_id", "autoplay", "repeat"}));
  // The text of the index is compared in full, so a rebuild of the item table that lost the index
  // or changed its columns would show.
  EXPECT_EQ(strings(db, "SELECT sql FROM sqlite_master WHERE name='event_items_event'"),
            std::vector<std::string>{"CREATE INDEX event_items_event ON event_items(event_id, position)"});
  EXPECT_EQ(strings(db, "SELECT count(*) FROM media"), std::vector<std::string>{"0"});
  EXPECT_EQ(strings(db, "SELECT group_concat(id) FROM themes"), std::vector<std::string>{"1,2,3,4,5,6,7,8"});
  EXPECT_EQ(strings(db, "SELECT count(*) FROM events"), std::vector<std::string>{"0"});
  // The item table is rebuilt under a temporary name ending in _new; none may remain after the
  // rename.
  EXPECT_TRUE(strings(db, "SELECT name FROM sqlite_master WHERE name LIKE '%_new'").empty());
  EXPECT_FALSE(fs::exists(tmp_ / "events.db.bak-v0")) << "a new file has nothing to keep";

  // The snapshot covers version, schema and rows, so a second run that added the built-in themes
  // again would be noticed.
  std::string after_first = content(store());
  ASSERT_TRUE(migrate_file(store()));
  EXPECT_EQ(content(store()), after_first) << "a later start changes nothing";
}

// So that a start on a full disk can still open it.
TEST_F(EventsMigration, ACurrentStoreIsOnlyRead) {
  ASSERT_TRUE(migrate_file(store()));
  // On a read-only connection a write to the file fails, so success here means that nothing was
  // written to a store already at version 11.
  auto db = sqlite::Connection::open(store(), sqlite::OpenMode::ReadOnly).value();
  auto migrated = migrate_events_db(db);
  EXPECT_TRUE(migrated) << migrated.error();
}

TEST_F(EventsMigration, EveryOlderVersionEndsInTheSameShapeWithNothingLost) {
  // Version 11 is included as the case with nothing to do: the shape must hold and no backup may
  // appear.
  for (int version = 1; version <= 11; ++version) {
    SCOPED_TRACE("from version " + std::to_string(version));
    // Starts each round from an empty folder, since a backup or journal of the round before could
    // satisfy or disturb the checks.
    fs::remove_all(tmp_.path());
    fs::create_directories(tmp_.path());
    build_events_store(store(), version);
    std::vector<std::string> events_before, items_before;
    // Rows are read with the columns of the old version both before and after. Columns added later
    // have no earlier value and are checked against their defaults.
    auto old_events = testing::events_columns_at(version), old_items = testing::item_columns_at(version);
    {
      auto db = sqlite::Connection::open(store()).value();
      events_before = rows(db, "events", old_events);
      items_before = rows(db, "event_items", old_items);
    }
    auto migrated = migrate_file(store());
    ASSERT_TRUE(migrated) << migrated.error();

    auto db = sqlite::Connection::open(store()).value();
    EXPECT_EQ(db.user_version().value(), 11);
    // Compares names, types, constraints flags and order with a fresh store, so an upgraded file
    // cannot end with its columns in another order.
    EXPECT_EQ(shape(db, "events"), fresh_events_);
    EXPECT_EQ(shape(db, "event_items"), fresh_items_);
    EXPECT_EQ(rows(db, "events", old_events), events_before);
    EXPECT_EQ(rows(db, "event_items", old_items), items_before);
    expect_added_columns_at_default(db, "events", old_events);
    expect_added_columns_at_default(db, "event_items", old_items);
    EXPECT_EQ(strings(db, "SELECT count(*) FROM themes"), std::vector<std::string>{"8"});

    fs::path backup = backup_path(store(), version);
    if (version < 11) {
      ASSERT_TRUE(fs::exists(backup));
      // The backup must still be the old store, with its old version number and its items, not a
      // copy taken after the upgrade had begun.
      auto old = sqlite::Connection::open(backup, sqlite::OpenMode::ReadOnly).value();
      EXPECT_EQ(old.user_version().value(), version);
      EXPECT_EQ(rows(old, "event_items", old_items), items_before);
    } else {
      EXPECT_FALSE(fs::exists(backup)) << "a current file is not copied";
    }
  }
}

TEST_F(EventsMigration, TheMigratedStoreEnforcesItsRulesAndTakesMediaItems) {
  build_events_store(store(), 7);
  ASSERT_TRUE(migrate_file(store()));
  auto db = sqlite::Connection::open(store()).value();
  // Foreign key enforcement belongs to a connection and is not saved in the file. The connection
  // used by migrate_file is closed, so this one has to go through the migration call too, which
  // otherwise finds nothing to do.
  ASSERT_TRUE(migrate_events_db(db));  // as at start: foreign keys on for this connection
  EXPECT_EQ(db.query_int("PRAGMA foreign_keys").value(), 1);
  EXPECT_TRUE(db.exec("INSERT INTO event_items (event_id, position, kind, media_id) VALUES (1, 9, 'audio', 3)"));
  // The kind must be one the table's check knows; 'audio' above is accepted, 'dance' is not.
  EXPECT_FALSE(db.exec("INSERT INTO event_items (event_id, position, kind) VALUES (1, 10, 'dance')"));
  EXPECT_EQ(db.exec("INSERT INTO event_items (event_id, position, kind) VALUES (77, 0, 'song')").error(),
            "FOREIGN KEY constraint failed");
  ASSERT_TRUE(db.exec("DELETE FROM events WHERE id=1"));
  // Deleting the event removes its items through the foreign key, including the audio item added
  // above; the items of the other events stay.
  EXPECT_EQ(db.query_int("SELECT count(*) FROM event_items WHERE event_id=1").value(), 0);
  EXPECT_EQ(db.query_int("SELECT count(*) FROM event_items").value(), 8);
}

// Older releases left items of deleted events and run sheets with gaps or two
// items at one place; an upgraded store has neither, whatever its version.
TEST_F(EventsMigration, AnUpgradeDropsItemsWithoutTheirEventAndNumbersEachRunSheetFromZero) {
  // Items 1000..1011 belong to events 1 to 3, four each; 1012 and 1013 are orphans.
  const std::string odd_places =
      "UPDATE event_items SET position = CASE id"
      " WHEN 1000 THEN 0 WHEN 1001 THEN 1 WHEN 1002 THEN 3 WHEN 1003 THEN 7"  // gaps
      " WHEN 1004 THEN 2 WHEN 1005 THEN 2 WHEN 1006 THEN 0 WHEN 1007 THEN 1"  // one place twice
      " WHEN 1008 THEN 5 WHEN 1009 THEN 4 WHEN 1010 THEN 3 WHEN 1011 THEN 2"  // backwards, from 2
      " ELSE position END;";
  // Written as event, item and new place. Items keep the order of their old places, and equal
  // places are ordered by id: in event 2 the old places 2, 2, 0, 1 of items 1004 to 1007 give
  // 1006, 1007, 1004, 1005.
  const std::vector<std::string> expected = {"1|1000|0", "1|1001|1", "1|1002|2", "1|1003|3",
                                             "2|1006|0", "2|1007|1", "2|1004|2", "2|1005|3",
                                             "3|1011|0", "3|1010|1", "3|1009|2", "3|1008|3"};
  // Stops at 10 because a store at version 11 is not upgraded and so not renumbered.
  for (int version = 1; version <= 10; ++version) {
    SCOPED_TRACE("from version " + std::to_string(version));
    fs::remove_all(tmp_.path());
    fs::create_directories(tmp_.path());
    build_events_store(store(), version, {.events = 3, .items_per_event = 4, .orphans = 2});
    ASSERT_TRUE(sqlite::Connection::open(store()).value().exec(odd_places));
    auto migrated = migrate_file(store());
    ASSERT_TRUE(migrated) << migrated.error();

    auto db = sqlite::Connection::open(store()).value();
    EXPECT_EQ(strings(db, "SELECT * FROM pragma_foreign_key_check"), std::vector<std::string>{});
    EXPECT_EQ(strings(db, "SELECT event_id || '|' || id || '|' || position FROM event_items "
                          "ORDER BY event_id, position"),
              expected);
    // A new event that is given an orphan's old event id starts empty.
    ASSERT_TRUE(db.exec("INSERT INTO events (id, name) VALUES (9000, 'new')"));
    EXPECT_EQ(db.query_int("SELECT count(*) FROM event_items WHERE event_id=9000").value(), 0);
  }
}

TEST_F(EventsMigration, AFileFromANewerReleaseOrWithANegativeVersionIsRefusedAndLeftAlone) {
  struct Case {
    int version;
    const char* message;
  };
  const Case cases[] = {
      {12,
       "The events store comes from a newer version of VesperLumen (schema version 12; this version knows up to "
       "11). It was left unchanged: use the newer version with it."},
      {-3, "The events store is damaged: its schema version is -3."},
  };
  for (const auto& c : cases) {
    fs::remove_all(tmp_.path());
    fs::create_directories(tmp_.path());
    // A proper version 11 store whose number alone is changed, so the refusal can only rest on the
    // number.
    build_events_store(store(), 11);
    ASSERT_TRUE(sqlite::Connection::open(store()).value().set_user_version(c.version));
    // Compares the raw bytes and not the rows, since even a write that kept the content would
    // break the promise to leave the file alone.
    std::string before = testing::read_file(store());
    auto r = migrate_file(store());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.message);
    EXPECT_EQ(testing::read_file(store()), before);
    // The store is the sole entry in the folder, so there is neither a backup nor a leftover
    // journal.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp_.path()), fs::directory_iterator()), 1) << "no copy made";
  }
}

TEST_F(EventsMigration, ADamagedFileStopsWithSQLitesTextAndStaysAsItIs) {
  // The file has a plausible size but not the header SQLite looks for, so it is refused when first
  // read.
  std::ofstream(store()) << std::string(4096, 'g');
  auto r = migrate_file(store());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "file is not a database");
  EXPECT_EQ(testing::read_file(store()), std::string(4096, 'g'));
  // No version can be read from such a file. Version 0 is what SQLite reports for a file where
  // none was set, so that is the backup name to look for.
  EXPECT_FALSE(fs::exists(backup_path(store(), 0)));
}

// Refuses one kind of statement on one table, as a full disk or a broken file
// would refuse it part way through the migration.
struct Refusal {
  int action;
  std::string target;
};
int refuse(void* data, int action, const char* a, const char* b, const char*, const char*) {
  auto* r = static_cast<Refusal*>(data);
  bool pragma_read = action == SQLITE_PRAGMA && !b;
  return action == r->action && a && r->target == a && !pragma_read ? SQLITE_DENY : SQLITE_OK;
}

TEST_F(EventsMigration, AFailureAtAnyPointLeavesAFileTheNextStartMigratesCleanly) {
  // The points lie at different stages of the upgrade, so the rollback is tried with little, much
  // and nearly all of the work done.
  const Refusal refusals[] = {
      {SQLITE_ALTER_TABLE, "main"},          // the first column added
      {SQLITE_CREATE_TABLE, "event_items_new"},  // the item table's rebuild
      {SQLITE_CREATE_TABLE, "media"},
      {SQLITE_INSERT, "themes"},
      {SQLITE_PRAGMA, "user_version"},  // the very last statement
  };
  // Copied by value because the callback takes a pointer that is not const. The copy outlives the
  // connection, which closes inside the loop body.
  for (auto refusal : refusals) {
    SCOPED_TRACE(refusal.target);
    fs::remove_all(tmp_.path());
    fs::create_directories(tmp_.path());
    build_events_store(store(), 3);
    std::string before = content(store());
    {
      // The block closes the connection and with it the authorizer, so the checks that follow run
      // without refusals.
      auto db = sqlite::Connection::open(store()).value();
      sqlite3_set_authorizer(db.handle(), refuse, &refusal);
      auto r = migrate_events_db(db);
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error(), "not authorized");
    }
    // Version, schema and rows are all as before, so no step of the failed upgrade was kept on its
    // own.
    EXPECT_EQ(content(store()), before);
    auto again = migrate_file(store());
    ASSERT_TRUE(again) << again.error();
    auto db = sqlite::Connection::open(store()).value();
    EXPECT_EQ(shape(db, "event_items"), fresh_items_);
    // All 12 items are there after the second attempt, which also had to cope with what the first
    // one left in the folder.
    EXPECT_EQ(rows(db, "event_items", testing::item_columns_at(3)).size(), 12u);
  }
}

// Ends the process at the moment the new version number is about to be set, recognised by the
// value in b. _exit runs no destructors, so nothing rolls the transaction back and its journal
// stays on disk. The exit code 7 tells this apart from a migration that ran to its end and exits
// with 0.
int crash(void*, int action, const char* a, const char* b, const char*, const char*) {
  if (action == SQLITE_PRAGMA && a && std::string(a) == "user_version" && b) ::_exit(7);
  return SQLITE_OK;
}

TEST_F(EventsMigration, AProcessKilledMidMigrationLeavesAStoreTheNextStartRecovers) {
  // Twenty events with fifty items each give enough pages to overflow the tiny cache set below, so
  // changed pages reach the file before the commit.
  build_events_store(store(), 2, {.events = 20, .items_per_event = 50});
  std::string before = content(store());
  // The block runs in a child process, so ending it does not end the test; the parent then finds
  // the files as the child left them.
  EXPECT_EXIT(
      {
        auto db = sqlite::Connection::open(store()).value();
        // A tiny page cache writes changed pages into the file before the end.
        (void)db.exec("PRAGMA cache_size=1");
        sqlite3_set_authorizer(db.handle(), crash, nullptr);
        (void)migrate_events_db(db);
        std::exit(0);
      },
      ::testing::ExitedWithCode(7), "");
  // Without a journal the following checks would prove nothing, as there would be no interrupted
  // change to undo. It must be looked for before content() opens the store, which rolls back and
  // clears it.
  ASSERT_TRUE(fs::exists(tmp_ / "events.db-journal")) << "the crash came in the middle of the transaction";
  EXPECT_EQ(content(store()), before) << "reading the file rolls the interrupted change back";
  auto again = migrate_file(store());
  ASSERT_TRUE(again) << again.error();
  auto db = sqlite::Connection::open(store()).value();
  EXPECT_EQ(db.query_int("SELECT count(*) FROM event_items").value(), 1000);
  EXPECT_EQ(db.user_version().value(), 11);
}

TEST_F(EventsMigration, TheCopyHoldsWhatAWriteAheadLogHasNotYetWrittenBack) {
  build_events_store(store(), 9);
  // Stays open through the migration, because closing the last connection would write the log back
  // into the main file. Automatic checkpoints are turned off for the same reason.
  auto writer = sqlite::Connection::open(store()).value();
  ASSERT_TRUE(writer.exec("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                          "INSERT INTO events (id, name) VALUES (50, 'Only in the log');"));
  ASSERT_TRUE(migrate_file(store()));
  auto copy = sqlite::Connection::open(backup_path(store(), 9)).value();
  // Row 50 was only in the log, so a backup made by copying events.db alone would lack it.
  EXPECT_EQ(copy.query_int("SELECT count(*) FROM events WHERE id=50").value(), 1);
  EXPECT_EQ(copy.user_version().value(), 9);
}

TEST_F(EventsMigration, ACopyThatCannotBeWrittenStopsTheUpgradeAndAWrittenOneSurvivesACrash) {
  using Op = testing::FaultFileSystem::Op;
  // Built once for all rounds: every failed attempt has to leave the store as it was, and the next
  // round relies on that.
  build_events_store(store(), 4);
  const std::string before = content(store());
  for (Op op : {Op::Remove, Op::CreateExclusive, Op::Write, Op::Sync, Op::Close, Op::Rename, Op::SyncFolder}) {
    SCOPED_TRACE(static_cast<int>(op));
    testing::FaultFileSystem files;
    // Each round fails another step of writing the backup, from removing an old file to syncing
    // the folder. The upgrade may not begin unless all of them succeed.
    files.fail_next(op);
    auto db = sqlite::Connection::open(store()).value();
    auto r = migrate_events_db(db, files);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), std::string("Could not copy the events store to events.db.bak-v4 before upgrading it: ") +
                             testing::FaultFileSystem::kInjected);
    // The error is marked for the log in addition to being returned.
    EXPECT_TRUE(r.error().log);
    EXPECT_EQ(content(store()), before);
    // The copy is written under a name ending in .part and renamed when complete, so a failed
    // attempt must not leave that partial file behind.
    EXPECT_FALSE(fs::exists(backup_path(store(), 4).string() + ".part"));
  }

  // Puts something that is not a database under the backup's name; opening the backup at the end
  // works only if it was replaced.
  std::ofstream(backup_path(store(), 4)) << "an older copy";
  testing::FaultFileSystem files;
  {
    auto db = sqlite::Connection::open(store()).value();
    ASSERT_TRUE(migrate_events_db(db, files));
  }
  // Simulates the crash after the migration has finished and its connection is closed. The backup
  // must still open as version 4 with its 12 items.
  files.crash();
  auto copy = sqlite::Connection::open(backup_path(store(), 4)).value();
  EXPECT_EQ(copy.user_version().value(), 4);
  EXPECT_EQ(copy.query_int("SELECT count(*) FROM event_items").value(), 12);
}

}  // namespace
}  // namespace vl::events
