/*
 * Runs the SQLite wrapper against real database files and checks what it promises its callers:
 * typed column reads, SQLite's own error text, and scope guards that undo work which was not
 * confirmed. Each test opens a connection in a folder of its own, builds a tiny table and reads
 * the outcome back with a query. The transaction and savepoint tests lean on block ends, since the
 * destructor of the guard is what they examine. Calls that are only preparation stop the test when
 * they fail, through ASSERT or value().
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/schema_pragmas.h"
#include "core/sqlite.h"

namespace vl::sqlite {
namespace {

class SqliteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests that run at the same time in separate folders.
    // A folder left by a run that ended before TearDown is cleared first, because an existing
    // table would make CREATE TABLE fail.
    dir_ = std::filesystem::temp_directory_path() / ("vl-sqlite-" + std::to_string(::getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(SqliteTest, StatementsBindStepAndReadColumns) {
  auto db = Connection::open(dir_ / "a.db").value();
  ASSERT_TRUE(db.exec("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, n REAL)"));
  auto ins = db.prepare("INSERT INTO t(name, n) VALUES(?, ?)").value();
  ASSERT_TRUE(ins.bind_all(std::string("x"), 1.5).run());
  EXPECT_EQ(db.last_insert_rowid(), 1);
  // SQLite takes no new bindings on a statement that has been stepped until it is reset.
  ins.reset();
  ASSERT_TRUE(ins.bind(1, std::nullopt).bind(2, 2.0).run());
  auto sel = db.prepare("SELECT id, name, n FROM t ORDER BY id").value();
  ASSERT_TRUE(sel.step().value());
  // Columns count from 0 while the bound parameters above count from 1, so index 1 here is the
  // name, not the id.
  EXPECT_EQ(sel.get_text(1), "x");
  ASSERT_TRUE(sel.step().value());
  EXPECT_FALSE(sel.get_opt_text(1).has_value());
  EXPECT_FALSE(sel.step().value());
}

TEST_F(SqliteTest, ErrorsCarrySqliteText) {
  auto db = Connection::open(dir_ / "a.db").value();
  auto bad = db.prepare("SELEC 1");
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().message.find("syntax error"), std::string::npos);
  ASSERT_TRUE(db.exec("CREATE TABLE t(x)"));
  // The statement itself is valid; the error comes from the empty table, which has no first row to
  // read.
  EXPECT_EQ(db.query_int("SELECT x FROM t").error(), "Query returned no rows");
  // SQLite creates a missing database file but not a missing folder, so this open has to fail.
  EXPECT_FALSE(Connection::open(dir_ / "missing" / "a.db"));
}

TEST_F(SqliteTest, TransactionRollsBackUnlessCommitted) {
  auto db = Connection::open(dir_ / "a.db").value();
  ASSERT_TRUE(db.exec("CREATE TABLE t(x)"));
  {
    // The guard is dropped at the end of the block without a commit, which must take the insert
    // back.
    auto tx = Transaction::begin(db).value();
    ASSERT_TRUE(db.exec("INSERT INTO t VALUES(1)"));
  }
  EXPECT_EQ(db.query_int("SELECT count(*) FROM t").value(), 0);
  {
    auto tx = Transaction::begin(db).value();
    ASSERT_TRUE(db.exec("INSERT INTO t VALUES(1)"));
    ASSERT_TRUE(tx.commit());
  }
  EXPECT_EQ(db.query_int("SELECT count(*) FROM t").value(), 1);
  EXPECT_TRUE(db.set_user_version(3));
  EXPECT_EQ(db.user_version().value(), 3);
}

TEST_F(SqliteTest, DefensiveReadOnlyRefusesWritesAndViews) {
  {
    auto db = Connection::open(dir_ / "b.db").value();
    // The writing connection closes with this block, before the file is opened read-only.
    ASSERT_TRUE(db.exec("CREATE TABLE t(x); CREATE VIEW v AS SELECT x FROM t; INSERT INTO t VALUES(1)"));
  }
  auto ro = Connection::open_defensive_readonly(dir_ / "b.db").value();
  EXPECT_EQ(ro.query_int("SELECT x FROM t").value(), 1);
  EXPECT_FALSE(ro.exec("INSERT INTO t VALUES(2)"));
  // The view selects the same row that was just read from the table, so the refusal is about the
  // view and not its data.
  EXPECT_FALSE(ro.query_int("SELECT x FROM v"));
  EXPECT_FALSE(Connection::open_defensive_readonly(dir_ / "nope.db"));
}

TEST_F(SqliteTest, SharedSchemaPragmas) {
  auto db = Connection::open(dir_ / "c.db").value();
  ASSERT_TRUE(set_foreign_keys(db, true));
  EXPECT_EQ(db.query_int("PRAGMA foreign_keys").value(), 1);
  ASSERT_TRUE(set_foreign_keys(db, false));
  EXPECT_EQ(db.query_int("PRAGMA foreign_keys").value(), 0);
}

TEST_F(SqliteTest, SavepointsUndoOnlyTheirOwnWorkAndStandAloneAsTransactions) {
  auto db = Connection::open(dir_ / "d.db").value();
  ASSERT_TRUE(db.exec("CREATE TABLE t(x)"));
  // The transaction is opened by hand so that both savepoints below nest inside it.
  ASSERT_TRUE(db.exec("BEGIN; INSERT INTO t VALUES(1)"));
  {
    auto sp = Savepoint::begin(db, "inner").value();
    ASSERT_TRUE(db.exec("INSERT INTO t VALUES(2)"));
  }  // dropped: rolled back to
  {
    auto sp = Savepoint::begin(db, "kept").value();
    ASSERT_TRUE(db.exec("INSERT INTO t VALUES(3)"));
    ASSERT_TRUE(sp.release());
  }
  ASSERT_TRUE(db.exec("COMMIT"));
  // Rows 1 and 3 give 4 * 10 + 2 = 42. Had row 2 stayed as well, the result would be 6 * 10 + 3 =
  // 63.
  EXPECT_EQ(db.query_int("SELECT sum(x) * 10 + count(*) FROM t").value(), 42) << "1 and 3 kept";
  {
    // With no transaction open, the savepoint starts one itself. Rolling back to it does not end
    // that transaction in SQLite, so dropping the guard must also release it; the autocommit check
    // below shows that it did.
    auto sp = Savepoint::begin(db, "alone").value();
    ASSERT_TRUE(db.exec("INSERT INTO t VALUES(4)"));
  }
  EXPECT_EQ(db.query_int("SELECT count(*) FROM t").value(), 2);
  EXPECT_TRUE(sqlite3_get_autocommit(db.handle())) << "nothing left open";
}

TEST_F(SqliteTest, TypedReadersRefuseOtherStorageTypes) {
  auto db = Connection::open(dir_ / "e.db").value();
  // One column for each storage type: integer, text, null, real and blob, at indexes 0 to 4.
  auto st = db.prepare("SELECT 1, 'a', NULL, 2.5, x'00'").value();
  ASSERT_TRUE(st.step().value());
  EXPECT_EQ(st.read_int(0).value(), 1);
  EXPECT_EQ(st.read_text(1).value(), "a");
  EXPECT_EQ(st.read_opt_text(2).value(), std::nullopt);
  EXPECT_EQ(st.read_opt_int(2).value(), std::nullopt);
  EXPECT_EQ(st.read_int(1).error(), "Invalid column type Text at index: 1, expected integer");
  EXPECT_EQ(st.read_text(2).error(), "Invalid column type Null at index: 2, expected text");
  EXPECT_EQ(st.read_opt_int(3).error(), "Invalid column type Real at index: 3, expected integer");
  EXPECT_EQ(st.read_opt_text(4).error(), "Invalid column type Blob at index: 4, expected text");
}

}  // namespace
}  // namespace vl::sqlite
