/*
 * Runs the theme commands by name against a store that starts with eight built-in themes, and
 * checks both the answer and what the store holds afterwards. SQL run directly on the database
 * sets up events and items and reads the references back. The failure tests use a trigger or a
 * renamed table to make one step fail, then look at rows, references and the count of logged
 * errors to see what was undone and what was reported.
 */
#include <gtest/gtest.h>

#include "themes/builtin_themes.h"
#include "theme_fixtures.h"

namespace vl::themes {
namespace {

using vl::testing::error_line_count;
using Ids = std::vector<std::int64_t>;

class ThemeCommandsTest : public testing::ThemeCommands {
 protected:
  // Reads the ids through the command itself, so they come in the order a caller would see.
  Ids listed_ids() {
    Ids ids;
    for (const auto& row : ok("list_themes")) ids.push_back(row["id"].get<std::int64_t>());
    return ids;
  }
  // An event with two run-sheet items, all three using the theme.
  void use_theme(std::int64_t theme) {
    // The event's id is fixed at 1, so a test can call this only once. Afterwards refs_to(theme)
    // is 3: one event and two items.
    exec("INSERT INTO events (id, name, theme_id) VALUES (1, 'Sunday', " + std::to_string(theme) + ")");
    for (int i = 0; i < 2; ++i) {
      exec("INSERT INTO event_items (event_id, position, kind, theme_id) VALUES (1, " + std::to_string(i) +
           ", 'slide', " + std::to_string(theme) + ")");
    }
  }
  std::int64_t refs_to(std::int64_t theme) {
    auto t = std::to_string(theme);
    return query_int("SELECT (SELECT count(*) FROM events WHERE theme_id=" + t +
                     ") + (SELECT count(*) FROM event_items WHERE theme_id=" + t + ")");
  }
};

TEST_F(ThemeCommandsTest, AFreshStoreListsTheBuiltInsWithEveryKey) {
  auto rows = ok("list_themes");
  ASSERT_EQ(rows.size(), 8u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& builtin = builtin_themes()[i];
    // Ids start at 1 while the index starts at 0, so the first built-in must have id 1 and the
    // eighth id 8.
    EXPECT_EQ(rows[i], theme_row_json_value({static_cast<std::int64_t>(i + 1), builtin.name, builtin.theme}));
  }
  EXPECT_EQ(rows[0]["theme"].size(), theme_json_value(default_theme()).size());
}

TEST_F(ThemeCommandsTest, CreateTrimsTheNameAndAllowsTwins) {
  auto id = create("  Copy ");
  EXPECT_EQ(id, 9);
  EXPECT_EQ(create("Copy"), 10);
  auto rows = ok("list_themes");
  EXPECT_EQ(rows[8]["name"], "Copy");
  EXPECT_EQ(rows[9]["name"], "Copy");

  Theme faulty = default_theme();
  faulty.weight = 1;
  // Name and theme are both wrong here, and the name's message wins. The next call repeats the
  // theme with a good name to show that it is indeed refused.
  EXPECT_EQ(error("create_theme", {{"name", "  "}, {"theme", theme_arg(faulty)}}), "Give the theme a name.");
  EXPECT_NE(error("create_theme", {{"name", "Bad"}, {"theme", theme_arg(faulty)}}), "");
  // A value of the wrong type is refused while the arguments are read, so the message names the
  // argument and the command as well as the field.
  EXPECT_EQ(error("create_theme", {{"name", "Bad"}, {"theme", {{"weight", "heavy"}}}}),
            "invalid args `theme` for command `create_theme`: weight: invalid type: string \"heavy\", expected i64");
  EXPECT_EQ(listed_ids().size(), 10u) << "refused themes are not stored";
}

TEST_F(ThemeCommandsTest, UpdateChecksTheNameFirstKeepsTheIdAndStoresTheNormalisedTheme) {
  auto id = create("Evening");
  Theme faulty = default_theme();
  faulty.color = "red";
  EXPECT_EQ(error("update_theme", {{"id", id}, {"name", " "}, {"theme", theme_arg(faulty)}}), "Give the theme a name.");
  // Name and theme are valid here, which leaves the unknown id as the only reason to refuse.
  EXPECT_EQ(error("update_theme", {{"id", 99}, {"name", "X"}, {"theme", theme_arg(default_theme())}}),
            "Theme not found");

  Theme upper = default_theme();
  upper.color = "#ABCDEF";
  EXPECT_EQ(ok("update_theme", {{"id", id}, {"name", " Night "}, {"theme", theme_arg(upper)}}), nullptr);
  // Index 8 is the first row after the eight built-ins.
  auto row = ok("list_themes")[8];
  EXPECT_EQ(row["id"], id);
  EXPECT_EQ(row["name"], "Night");
  EXPECT_EQ(row["theme"]["color"], "#abcdef");
}

TEST_F(ThemeCommandsTest, DeleteKeepsTheLastThemeAndClearsReferencesInOneGo) {
  auto id = create("Used");
  use_theme(id);
  // With more than one theme left, an unknown id is a success that does nothing. The end of this
  // test shows the other answer, when only one is left.
  EXPECT_EQ(ok("delete_theme", {{"id", 99}}), nullptr);
  EXPECT_EQ(listed_ids().size(), 9u) << "an unknown id deletes nothing";

  EXPECT_EQ(ok("delete_theme", {{"id", id}}), nullptr);
  EXPECT_EQ(refs_to(id), 0);
  EXPECT_EQ(query_int("SELECT count(*) FROM event_items WHERE theme_id IS NULL"), 2) << "the items stay";
  // The highest id left is 8, so an id taken from the rows alone would be 9 again, the one just
  // deleted. Expecting 10 shows that used ids are remembered.
  EXPECT_EQ(create("Next"), id + 1) << "ids are never given twice";

  exec("DELETE FROM themes WHERE id > 1");
  EXPECT_EQ(error("delete_theme", {{"id", 1}}), "Keep at least one theme.");
  // The last-theme rule is checked before the id is looked up, so even an id that does not exist
  // gets this message.
  EXPECT_EQ(error("delete_theme", {{"id", 42}}), "Keep at least one theme.");
}

TEST_F(ThemeCommandsTest, AFailedDeleteChangesNothing) {
  auto id = create("Used");
  use_theme(id);
  // The trigger aborts the removal of the theme's row, so references cleared before it have to
  // come back with the rollback: one event and two items, 3 in all.
  exec("CREATE TRIGGER refuse BEFORE DELETE ON themes BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
  EXPECT_EQ(error("delete_theme", {{"id", id}}), "refused by the test");
  EXPECT_EQ(refs_to(id), 3) << "the cleared references were rolled back";
  EXPECT_EQ(listed_ids().size(), 9u);
}

TEST_F(ThemeCommandsTest, ResetBringsBackTheBuiltInsWithIdsOneToEight) {
  create("Mine");
  auto used = create("Also mine");
  use_theme(used);
  // The gap at 3 and the extra themes 9 and 10 show that a reset neither just adds what is missing
  // nor leaves other themes in place.
  exec("DELETE FROM themes WHERE id = 3");
  EXPECT_EQ(ok("reset_themes"), nullptr);
  EXPECT_EQ(listed_ids(), (Ids{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(ok("list_themes")[2]["name"], "Lower third");
  EXPECT_EQ(query_int("SELECT count(*) FROM events WHERE theme_id IS NOT NULL") +
                query_int("SELECT count(*) FROM event_items WHERE theme_id IS NOT NULL"),
            0);
  // Ids 9 and 10 were in use before, yet 9 is given again: unlike a delete, a reset also starts
  // the numbering afresh.
  EXPECT_EQ(create("After"), 9);
}

TEST_F(ThemeCommandsTest, AFailedResetChangesNothing) {
  auto id = create("Mine");
  use_theme(id);
  // Refusing inserts lets the reset remove the old themes but not write the new ones, so the old
  // rows must return. The trigger is dropped below because create() needs to insert.
  exec("CREATE TRIGGER refuse BEFORE INSERT ON themes BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
  EXPECT_EQ(error("reset_themes"), "refused by the test");
  exec("DROP TRIGGER refuse");
  EXPECT_EQ(listed_ids().size(), 9u);
  EXPECT_EQ(refs_to(id), 3);
  EXPECT_EQ(create("Next"), id + 1) << "the used ids were not forgotten either";
}

TEST_F(ThemeCommandsTest, SetThemeReferences) {
  exec("INSERT INTO events (id, name) VALUES (1, 'Sunday')");
  exec("INSERT INTO event_items (id, event_id, position, kind) VALUES (5, 1, 0, 'slide')");
  struct Case {
    const char* command;
    const char* table;
    std::int64_t row;
  };
  for (const Case& c : {Case{"set_event_theme", "events", 1}, Case{"set_item_theme", "event_items", 5}}) {
    SCOPED_TRACE(c.command);
    // A cleared reference is NULL, which is read as -1 here; no theme in this store has that id.
    const std::string stored = std::string("SELECT ifnull(theme_id, -1) FROM ") + c.table + " WHERE id=" +
                               std::to_string(c.row);
    EXPECT_EQ(ok(c.command, {{"id", c.row}, {"themeId", 2}}), nullptr);
    EXPECT_EQ(query_int(stored), 2);
    EXPECT_EQ(error(c.command, {{"id", c.row}, {"themeId", 99}}), "That theme no longer exists.");
    EXPECT_EQ(query_int(stored), 2);
    // Theme 3 exists, so it is the row 77 that is not found.
    EXPECT_EQ(error(c.command, {{"id", 77}, {"themeId", 3}}), "Not found");
    EXPECT_EQ(ok(c.command, {{"id", c.row}, {"themeId", nullptr}}), nullptr);
    EXPECT_EQ(query_int(stored), -1);
    EXPECT_EQ(ok(c.command, {{"id", c.row}}), nullptr) << "a missing themeId clears too";
    EXPECT_EQ(error(c.command, {{"id", 77}}), "Not found");
  }
}

TEST_F(ThemeCommandsTest, AFailedExistenceCheckAnswersAndLogsSqlitesText) {
  exec("INSERT INTO events (id, name) VALUES (1, 'Sunday')");
  // Without the table, the check for the theme fails with an SQLite error instead of finding no
  // row, and the answer must not claim that the theme no longer exists.
  exec("ALTER TABLE themes RENAME TO themes_gone");
  int errors = error_line_count();
  EXPECT_EQ(error("set_event_theme", {{"id", 1}, {"themeId", 2}}), "no such table: themes");
  EXPECT_EQ(error_line_count(), errors + 1);
  EXPECT_EQ(ok("set_event_theme", {{"id", 1}, {"themeId", nullptr}}), nullptr) << "clearing needs no check";
}

TEST_F(ThemeCommandsTest, OnlyListThemesLogsSqliteErrors) {
  exec("ALTER TABLE themes RENAME TO themes_gone");
  int errors = error_line_count();
  EXPECT_EQ(error("create_theme", {{"name", "X"}, {"theme", Json::object()}}), "no such table: themes");
  EXPECT_EQ(error("delete_theme", {{"id", 1}}), "no such table: themes");
  // Neither failure above may add a line; the same failure in list_themes below adds exactly one.
  EXPECT_EQ(error_line_count(), errors);
  EXPECT_EQ(error("list_themes"), "no such table: themes");
  EXPECT_EQ(error_line_count(), errors + 1);
}

TEST_F(ThemeCommandsTest, APoisonedStoreIsAnsweredAndLogged) {
  dbs_.events_db.mark_poisoned();
  for (const char* name : {"list_themes", "reset_themes"}) {
    // Counted anew for each command, so that each must log one line of its own.
    int errors = error_line_count();
    EXPECT_EQ(error(name), "poisoned lock: another task failed inside");
    EXPECT_EQ(error_line_count(), errors + 1);
  }
}

}  // namespace
}  // namespace vl::themes
