/*
 * Runs the theme table against a real SQLite database in memory: seeding, listing, inserting,
 * deleting and rebuilding an older table. Rows are read back both through load_themes, which
 * yields parsed themes, and through plain SQL, which shows the stored text itself. Each test
 * starts from an empty database without a themes table, so it either seeds, calls
 * ensure_themes_table or creates an older table first. The log is the one thing shared between
 * tests, so its error lines are counted as a difference.
 */
#include <gtest/gtest.h>

#include "lib/log.h"
#include "support/log_folder.h"
#include "themes/builtin_themes.h"
#include "themes/theme_json.h"
#include "themes/theme_store.h"

namespace vl::themes {
namespace {

class ThemeStore : public ::testing::Test {
 protected:
  // An in-memory database belongs to its connection, so a new one per test keeps rows and used ids
  // from leaking into the next test.
  void SetUp() override { db_ = sqlite::Connection::open(":memory:").value(); }

  // Goes through load_themes, so it also depends on every row having readable column types.
  std::vector<std::int64_t> ids() {
    std::vector<std::int64_t> out;
    auto rows = load_themes(db_).value();
    for (const auto& row : rows) out.push_back(row.id);
    return out;
  }
  // Reads the column directly, bypassing parsing and the fallback to the default theme. Bind
  // positions count from 1 but result columns from 0. A missing id gives "(no row)", which cannot
  // be mistaken for stored JSON.
  std::string stored_json(std::int64_t id) {
    auto st = db_.prepare("SELECT json FROM themes WHERE id=?").value();
    st.bind(1, id);
    return st.step().value() ? st.get_text(0) : "(no row)";
  }
  static std::string log_text() { return vl::testing::read_file(log_file_path(vl::testing::shared_log_folder())); }
  static int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  sqlite::Connection db_;
};

TEST_F(ThemeStore, AFreshTableGetsTheEightBuiltInsWithIdsOneToEight) {
  ASSERT_TRUE(seed_default_themes(db_));
  auto rows = load_themes(db_).value();
  ASSERT_EQ(rows.size(), 8u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].id, static_cast<std::int64_t>(i + 1));
    EXPECT_EQ(rows[i].name, builtin_themes()[i].name);
    EXPECT_EQ(rows[i].theme, builtin_themes()[i].theme);
    EXPECT_EQ(stored_json(rows[i].id), serialize_theme(builtin_themes()[i].theme));
  }
  // Seeding twice must not double the list: the second call succeeds but adds nothing, so the
  // count stays 8.
  ASSERT_TRUE(seed_default_themes(db_));
  EXPECT_EQ(rows.size(), load_themes(db_).value().size()) << "a table with rows is left alone";
}

TEST_F(ThemeStore, ATableWithOneRowGetsNoBuiltIns) {
  ASSERT_TRUE(ensure_themes_table(db_));
  ASSERT_TRUE(insert_theme(db_, "Mine", default_theme()));
  ASSERT_TRUE(seed_default_themes(db_));
  EXPECT_EQ(ids(), std::vector<std::int64_t>{1});
}

TEST_F(ThemeStore, UnreadableRowsAreListedWithTheDefaultThemeAndLoggedOnce) {
  ASSERT_TRUE(ensure_themes_table(db_));
  Theme faulty = default_theme();
  // An empty id still serialises to well-formed JSON, so this row gets past the parser and is
  // refused by validation, as the logged "Invalid layer id." shows.
  faulty.layers[0].children[0].id = "";
  const std::string faulty_json = serialize_theme(faulty);
  Theme custom = default_theme();
  custom.color = "#123456";
  auto ins = db_.prepare("INSERT INTO themes (name, json) VALUES (?1, ?2)").value();
  // The table is new, so these rows get ids 1 to 5 in this order, and the log lines below name 2,
  // 3 and 5.
  for (auto [name, json] : std::vector<std::pair<std::string, std::string>>{
           {"Empty object", "{}"}, {"Not JSON", "not json {"}, {"Faulty layer", faulty_json},
           {"Custom", serialize_theme(custom)}, {"Float weight", R"({"weight":500.0})"}}) {
    // SQLite refuses new bindings on a statement that has been stepped and not reset, so this must
    // come before bind_all.
    ins.reset();
    ins.bind_all(name, json);
    ASSERT_TRUE(ins.run());
  }
  int errors_before = vl::testing::error_line_count();
  auto rows = load_themes(db_).value();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].theme, default_theme()) << "{} reads as the default";
  EXPECT_EQ(rows[1].theme, default_theme());
  EXPECT_EQ(rows[1].name, "Not JSON");
  EXPECT_EQ(rows[2].theme, default_theme());
  EXPECT_EQ(rows[3].theme, custom);
  // The default weight is 500 too, so this comparison cannot tell a refused 500.0 from an accepted
  // one. The log line for theme 5 is what shows the refusal.
  EXPECT_EQ(rows[4].theme, default_theme());
  EXPECT_EQ(stored_json(2), "not json {") << "stored texts are never rewritten";
  EXPECT_EQ(stored_json(3), faulty_json);

  std::string log = log_text();
  EXPECT_EQ(vl::testing::error_line_count() - errors_before, 3) << log;
  EXPECT_EQ(count(log, "ERROR Theme 2 \"Not JSON\" cannot be read and is shown as the default theme: "), 1);
  EXPECT_EQ(count(log, "ERROR Theme 3 \"Faulty layer\" cannot be read and is shown as the default theme: "
                       "Invalid layer id."),
            1);
  EXPECT_EQ(count(log, "ERROR Theme 5 \"Float weight\" cannot be read"), 1);
}

TEST_F(ThemeStore, AColumnOfTheWrongTypeEndsTheListing) {
  ASSERT_TRUE(seed_default_themes(db_));
  // SQLite keeps a blob as a blob even in a TEXT column. Unlike unreadable text, this does not
  // fall back to the default theme: the whole load fails, and the eight good rows are not returned
  // either.
  ASSERT_TRUE(db_.exec("INSERT INTO themes (name, json) VALUES ('Odd', X'7B7D')"));
  auto rows = load_themes(db_);
  ASSERT_FALSE(rows);
  EXPECT_EQ(rows.error(), "Invalid column type Blob at index: 2, expected text");
}

TEST_F(ThemeStore, InsertChecksTheNameFirstThenTheThemeAndStoresItNormalised) {
  ASSERT_TRUE(ensure_themes_table(db_));
  Theme t = default_theme();
  t.color = "#ABCDEF";
  auto id = insert_theme(db_, "  Evening  ", t);
  ASSERT_TRUE(id) << id.error();
  auto rows = load_themes(db_).value();
  EXPECT_EQ(rows[0].name, "Evening");
  EXPECT_NE(stored_json(*id).find(R"("color":"#abcdef")"), std::string::npos);

  Theme faulty = default_theme();
  faulty.weight = 1;
  // Name and theme are both wrong here, so the message shows which check runs first. The next line
  // has a good name and reaches the theme check.
  EXPECT_EQ(insert_theme(db_, "   ", faulty).error(), "Give the theme a name.");
  EXPECT_EQ(insert_theme(db_, "Faulty", faulty).error(), "Unknown font weight.");
  // The accent is a separate combining character and the last one an ideographic space, so this
  // needs composition and a trim that knows more than ASCII blanks.
  EXPECT_EQ(check_theme_name(" Cafe\u0301\u3000").value(), "Caf\u00e9");
  EXPECT_EQ(ids(), std::vector<std::int64_t>{1}) << "nothing is stored on failure";
}

TEST_F(ThemeStore, IdsOfDeletedThemesAreNotGivenAgain) {
  ASSERT_TRUE(seed_default_themes(db_));
  // 8 is the highest id. A plain integer key would take the largest remaining id plus one and give
  // 8 again, so 9 shows that used ids are remembered.
  ASSERT_TRUE(db_.exec("DELETE FROM themes WHERE id=8"));
  EXPECT_EQ(insert_theme(db_, "New", default_theme()).value(), 9);
}

TEST_F(ThemeStore, DeletingAllForgetsUsedIdsSoTheBuiltInsGetOneToEightAgain) {
  ASSERT_TRUE(seed_default_themes(db_));
  // The extras use up ids 9 to 11. If deleting only emptied the table, the next seeding would
  // start at 12.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(insert_theme(db_, "Extra", default_theme()));
  ASSERT_TRUE(delete_all_themes(db_));
  ASSERT_TRUE(seed_default_themes(db_));
  EXPECT_EQ(ids(), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(ThemeStore, AnOlderTableIsRebuiltOnceKeepingRowsAndIds) {
  // This key does not remember used ids, which is what makes the table an older one. The gaps in 3
  // and 7 would reveal a rebuild that renumbers rows.
  ASSERT_TRUE(db_.exec("CREATE TABLE themes (id INTEGER PRIMARY KEY, name TEXT NOT NULL, json TEXT NOT NULL);"
                       "INSERT INTO themes VALUES (3, 'Three', '{}'), (7, 'Seven', '{\"weight\":700}');"));
  ASSERT_TRUE(seed_default_themes(db_));
  auto rows = load_themes(db_).value();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].id, 7);
  EXPECT_EQ(rows[1].theme.weight, 700);
  // SQLite raises schema_version whenever the schema changes, so an equal value after the second
  // call means no table was created or dropped.
  auto version = db_.query_int("PRAGMA schema_version").value();
  ASSERT_TRUE(ensure_themes_table(db_));
  EXPECT_EQ(db_.query_int("PRAGMA schema_version").value(), version) << "rebuilt only once";
  ASSERT_TRUE(db_.exec("DELETE FROM themes WHERE id=7"));
  // After 7 is deleted the largest id is 3, yet the new row gets 8 and not 4: the rebuild carried
  // the highest used id over.
  EXPECT_EQ(insert_theme(db_, "New", default_theme()).value(), 8);
}

TEST_F(ThemeStore, SeedingThatFailsHalfWayLeavesNoBuiltIn) {
  ASSERT_TRUE(ensure_themes_table(db_));
  // Lets five rows in and stops the sixth. ABORT undoes just the failing statement, so the first
  // five would remain unless seeding rolls them back itself.
  ASSERT_TRUE(db_.exec("CREATE TRIGGER full_disk BEFORE INSERT ON themes WHEN (SELECT count(*) FROM themes) = 5 "
                       "BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"));
  auto seeded = seed_default_themes(db_);
  ASSERT_FALSE(seeded);
  EXPECT_EQ(seeded.error(), "disk is full");
  EXPECT_TRUE(ids().empty());
  // Inside a caller's transaction the savepoint undoes only its own part.
  ASSERT_TRUE(db_.exec("BEGIN; CREATE TABLE marker (x);"));
  EXPECT_FALSE(seed_default_themes(db_));
  // Succeeds only while the caller's transaction is still open. Had seeding rolled all of it back,
  // the marker table would be gone and COMMIT would have nothing to end.
  EXPECT_TRUE(db_.exec("INSERT INTO marker VALUES (1); COMMIT;"));
  EXPECT_EQ(db_.query_int("SELECT count(*) FROM marker").value(), 1);
  EXPECT_TRUE(ids().empty());
}

}  // namespace
}  // namespace vl::themes
