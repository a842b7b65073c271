#include <gtest/gtest.h>

#include <filesystem>

#include "core/schema_pragmas.h"
#include "core/sqlite.h"

namespace vl::sqlite {
namespace {

class SqliteTest : public ::testing::Test {
 protected:
  void SetUp() override {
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
  ins.reset();
  ASSERT_TRUE(ins.bind(1, std::nullopt).bind(2, 2.0).run());
  auto sel = db.prepare("SELECT id, name, n FROM t ORDER BY id").value();
  ASSERT_TRUE(sel.step().value());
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
  EXPECT_EQ(db.query_int("SELECT x FROM t").error(), "Query returned no rows");
  EXPECT_FALSE(Connection::open(dir_ / "missing" / "a.db"));
}

TEST_F(SqliteTest, TransactionRollsBackUnlessCommitted) {
  auto db = Connection::open(dir_ / "a.db").value();
  ASSERT_TRUE(db.exec("CREATE TABLE t(x)"));
  {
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
    ASSERT_TRUE(db.exec("CREATE TABLE t(x); CREATE VIEW v AS SELECT x FROM t; INSERT INTO t VALUES(1)"));
  }
  auto ro = Connection::open_defensive_readonly(dir_ / "b.db").value();
  EXPECT_EQ(ro.query_int("SELECT x FROM t").value(), 1);
  EXPECT_FALSE(ro.exec("INSERT INTO t VALUES(2)"));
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

}  // namespace
}  // namespace vl::sqlite
