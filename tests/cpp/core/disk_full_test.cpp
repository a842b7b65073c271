/*
 * Checks how a full disk is recognised and reported. The first tests feed the message builder and
 * the two classifiers fixed values; the last one fills a small mounted disk and expects real
 * SQLite failures to carry that same message. It is skipped where such a disk cannot be had.
 */
#include "core/disk_full.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>

#include "core/sqlite.h"
#include "support/full_disk.h"
#include "support/temp_dir.h"

namespace vl {
namespace {

namespace fs = std::filesystem;

TEST(DiskFull, TheMessageNamesTheFolder) {
  EXPECT_EQ(disk_full_message("/home/op/.local/share/vesperlumen"),
            "The disk is full: /home/op/.local/share/vesperlumen. Free some space there and try again.");
  // Without a folder the word "there" goes too, as it would refer to nothing.
  EXPECT_EQ(disk_full_message(""), "The disk is full. Free some space and try again.");
}

// SQLITE_FULL is enough by itself. An I/O error counts only when the system's number is ENOSPC or
// EDQUOT, so SQLITE_IOERR_WRITE with EIO does not. Other codes do not count even with ENOSPC, as
// SQLITE_CANTOPEN shows.
TEST(DiskFull, SQLitesCodesAndTheSystemsNumbersThatMeanNoRoom) {
  struct Case {
    int code, system_errno;
    bool full;
  };
  for (const Case& c : {Case{SQLITE_FULL, 0, true}, Case{SQLITE_IOERR_SHMSIZE, ENOSPC, true},
                        Case{SQLITE_IOERR_WRITE, ENOSPC, true}, Case{SQLITE_IOERR_FSYNC, EDQUOT, true},
                        Case{SQLITE_IOERR_WRITE, EIO, false}, Case{SQLITE_IOERR_SHMSIZE, 0, false},
                        Case{SQLITE_CANTOPEN, ENOSPC, false}, Case{SQLITE_BUSY, 0, false}}) {
    EXPECT_EQ(is_disk_full_sqlite(c.code, c.system_errno), c.full) << c.code << " " << c.system_errno;
  }
  EXPECT_TRUE(is_disk_full_errno(ENOSPC));
  EXPECT_TRUE(is_disk_full_errno(EDQUOT));
  EXPECT_FALSE(is_disk_full_errno(EACCES));
}

// On a real full disk: a store with a write-ahead log cannot even be read
// (its shared-memory file cannot grow; SQLite says only "disk I/O error"),
// and a write to a store with a rollback journal fails. Both say the disk is
// full and where.
TEST(DiskFull, SQLitesFailuresOnAFullDiskSayTheDiskIsFullAndWhere) {
  if (auto why = testing::full_disk_unavailable()) GTEST_SKIP() << *why;
  testing::TempDir tmp;
  const fs::path disk = tmp / "disk";
  // The statement runs in a child process, whose exit code names the step that failed: 2 mounting,
  // 3 filling the tables, 4 the write-ahead log read, 5 the rollback journal read, 6 its write, 7
  // the write after room was made. The inner block closes both connections before the disk is
  // filled, so the later ones open afresh. Step 7 reuses the connection that failed, which shows
  // that failed_on_full_disk() goes back to false after a success.
  EXPECT_EXIT(
      {
        if (testing::mount_small_disk(disk, 1 << 20)) std::exit(2);
        {
          auto wal = sqlite::Connection::open(disk / "wal.db").value();
          auto journal = sqlite::Connection::open(disk / "journal.db").value();
          if (!wal.exec("PRAGMA journal_mode=WAL; CREATE TABLE t (x); INSERT INTO t VALUES (1);")) std::exit(3);
          if (!journal.exec("CREATE TABLE t (x); INSERT INTO t VALUES (1);")) std::exit(3);
        }
        testing::fill_disk(disk);
        const std::string expected = disk_full_message(disk);
        auto wal = sqlite::Connection::open(disk / "wal.db").value();
        auto read = wal.query_int("SELECT count(*) FROM t");
        if (read || read.error().message != expected || !wal.failed_on_full_disk()) std::exit(4);
        auto journal = sqlite::Connection::open(disk / "journal.db").value();
        if (journal.query_int("SELECT count(*) FROM t").value_or(0) != 1) std::exit(5);
        auto wrote = journal.exec("INSERT INTO t VALUES (zeroblob(100000))");
        if (wrote || wrote.error().message != expected || !journal.failed_on_full_disk()) std::exit(6);
        testing::make_room(disk);
        if (!journal.exec("INSERT INTO t VALUES (zeroblob(100000))") || journal.failed_on_full_disk()) std::exit(7);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vl
