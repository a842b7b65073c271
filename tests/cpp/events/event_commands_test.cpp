/*
 * Tests listing, creating, renaming, copying and deleting events through the registered commands,
 * on a migrated store that each test fills itself. Rows are created by command where the command
 * matters and by plain SQL where exact ids, dates or settings are needed. Results are checked both
 * in the answers and in the tables, since a failed copy must leave no row behind. The last test
 * separates errors that are written to the log from those that are only answered to the caller.
 */
#include <gtest/gtest.h>

#include "event_fixture.h"

namespace vl::events {
namespace {

using vl::testing::error_line_count;

class EventRowsTest : public testing::EventCommands {
 protected:
  // Reduces the answer of list_events to the names in their order, which is enough to check
  // filtering and sorting.
  std::vector<std::string> listed_names(Json args = Json::object()) {
    std::vector<std::string> names;
    for (const auto& row : ok("list_events", std::move(args))) names.push_back(row["name"].get<std::string>());
    return names;
  }
};

TEST_F(EventRowsTest, ListShowsEveryKeyAndSeparatesTemplates) {
  auto id = create_event("Sunday");
  auto rows = ok("list_events");
  ASSERT_EQ(rows.size(), 1u);
  // The id and date here only hold the place of their keys; the two lines that follow put in the
  // real values without moving them.
  OJson expected = OJson::parse(R"({"id":0,"name":"Sunday","date":"","items":0,
    "bg":{"mode":"inherit","color":null,"media_id":null,"dim":0,"text":null,"fit":null},
    "theme_id":null,"template":false})");
  expected["id"] = id;
  // Asks SQLite for today in local time, the same notion of a day that the stored date must
  // follow.
  expected["date"] = text("SELECT date('now', 'localtime')");
  EXPECT_EQ(rows[0], expected);
  EXPECT_EQ(rows[0].dump(), expected.dump()) << "keys in their order";

  ok("copy_event", {{"id", id}, {"name", "Plan"}, {"asTemplate", true}});
  EXPECT_EQ(listed_names(), std::vector<std::string>{"Sunday"});
  // A null flag counts as absent and lists events, not templates. A text in its place is refused
  // below.
  EXPECT_EQ(listed_names({{"templates", nullptr}}), std::vector<std::string>{"Sunday"});
  EXPECT_EQ(listed_names({{"templates", true}}), std::vector<std::string>{"Plan"});
  EXPECT_NE(error("list_events", {{"templates", "yes"}}), "");
}

TEST_F(EventRowsTest, ListOrdersByDateNewestFirstThenByIdUndatedLast) {
  // Ids and dates are chosen to separate the sorting rules. Events 3 and 4 share a date, so the
  // higher id comes first; 5 precedes 2 for the same reason among the undated ones.
  exec("INSERT INTO events (id, name, date) VALUES (1, 'old', '2024-01-01'), (2, 'undated', NULL),"
       " (3, 'new a', '2024-05-12'), (4, 'new b', '2024-05-12'), (5, 'undated 2', NULL)");
  exec("INSERT INTO event_items (event_id, position, kind) VALUES (3, 0, 'slide'), (3, 1, 'clock')");
  EXPECT_EQ(listed_names(), (std::vector<std::string>{"new b", "new a", "old", "undated 2", "undated"}));
  // Index 1 is "new a", the event with id 3, which owns the two items just inserted.
  EXPECT_EQ(ok("list_events")[1]["items"], 2);
}

TEST_F(EventRowsTest, NamesAreTrimmedComposedAndNeverEmpty) {
  auto id = create_event("  Evening\t");
  EXPECT_EQ(listed_names(), std::vector<std::string>{"Evening"});
  // The name holds an e followed by a combining accent; it is stored as the single composed letter
  // and without the outer spaces.
  EXPECT_EQ(ok("update_event", {{"id", id}, {"event", {{"name", " Cafe\xCC\x81 "}}}}), nullptr);
  EXPECT_EQ(listed_names(), std::vector<std::string>{"Caf\xC3\xA9"});

  // Contains an ideographic space, so a trim that knew only ASCII blanks would accept it as a
  // name.
  const std::string blank = " \u3000 ";
  EXPECT_EQ(error("create_event", {{"event", {{"name", blank}}}}), "Give the event a name.");
  EXPECT_EQ(error("update_event", {{"id", id}, {"event", {{"name", blank}}}}), "Give the event a name.");
  EXPECT_EQ(error("copy_event", {{"id", id}, {"name", blank}, {"asTemplate", false}}), "Give the event a name.");
  EXPECT_EQ(error("create_event", {{"event", {{"title", "x"}}}}),
            "invalid args `event` for command `create_event`: missing field `name`");
  // Only the first event exists, so neither the refused create nor the refused copy added a row.
  EXPECT_EQ(query_int("SELECT count(*) FROM events"), 1);
}

TEST_F(EventRowsTest, RenameOfAMissingEventFailsAndDeleteOfOneSucceeds) {
  // Renaming needs the row and reports its absence, while deleting treats a missing event as
  // already done.
  EXPECT_EQ(error("update_event", {{"id", 42}, {"event", {{"name", "X"}}}}), "Event not found");
  EXPECT_EQ(ok("delete_event", {{"id", 42}}), nullptr);
}

TEST_F(EventRowsTest, DeleteTakesTheItemsAlong) {
  auto id = create_event("Sunday");
  auto other = create_event("Monday");
  // Items of a second event are inserted as well, so a delete that went too far would bring the
  // count below 1.
  exec("INSERT INTO event_items (event_id, position, kind) VALUES (" + std::to_string(id) + ", 0, 'slide'), (" +
       std::to_string(id) + ", 1, 'clock'), (" + std::to_string(other) + ", 0, 'slide')");
  EXPECT_EQ(ok("delete_event", {{"id", id}}), nullptr);
  EXPECT_EQ(query_int("SELECT count(*) FROM event_items"), 1);
  EXPECT_EQ(listed_names(), std::vector<std::string>{"Monday"});
}

TEST_F(EventRowsTest, CopyKeepsBackgroundThemeAndEveryItemSetting) {
  // The source has an old date and values that differ from the defaults, so a column the copy
  // leaves out cannot pass unnoticed.
  exec("INSERT INTO events (id, name, date, bg_mode, bg_color, bg_dim, bg_text, theme_id)"
       " VALUES (7, 'Source', '2020-02-02', 'color', '#102030', 0, '#ffffff', 2)");
  exec("INSERT INTO event_items (event_id, position, kind, title, song_id, body, lang, bg_mode, bg_media, bg_dim,"
       " bg_fit, transition, theme_id, media_id, autoplay, repeat) VALUES"
       " (7, 0, 'song', 'A', 11, NULL, NULL, 'inherit', NULL, 0, NULL, 'fade', 3, NULL, NULL, NULL),"
       " (7, 1, 'slide', NULL, NULL, 'Hello', 'en', 'media', 5, 40, 'contain', NULL, NULL, NULL, NULL, NULL),"
       " (7, 2, 'video', NULL, NULL, NULL, NULL, 'inherit', NULL, 0, NULL, 'zoom', NULL, 9, 0, 1)");
  // An unfinished query that turns all items of one event into a single string. Callers append the
  // event id, the ordering and the closing bracket. The ifnull calls keep one NULL column from
  // blanking the whole row, which group_concat would then skip silently. Ids and event ids are
  // left out, as those must differ in a copy.
  const std::string settings =
      "SELECT group_concat(position || kind || ifnull(title,'-') || ifnull(song_id,'-') || ifnull(body,'-') ||"
      " ifnull(lang,'-') || bg_mode || ifnull(bg_media,'-') || bg_dim || ifnull(bg_fit,'-') ||"
      " ifnull(transition,'-') || ifnull(theme_id,'-') || ifnull(media_id,'-') || ifnull(autoplay,'-') ||"
      " ifnull(repeat,'-'), '|') FROM (SELECT * FROM event_items WHERE event_id=";
  auto before = text(settings + "7 ORDER BY position)");

  auto copy = ok("copy_event", {{"id", 7}, {"name", " Copy "}, {"asTemplate", false}}).get<std::int64_t>();
  EXPECT_NE(copy, 7);
  EXPECT_EQ(text(settings + std::to_string(copy) + " ORDER BY position)"), before);
  // Reading the source again shows that its items were copied and not moved.
  EXPECT_EQ(text(settings + "7 ORDER BY position)"), before);
  EXPECT_EQ(query_int("SELECT count(*) FROM event_items WHERE id IN (SELECT id FROM event_items WHERE event_id=7)"
                      " AND event_id=" + std::to_string(copy)), 0) << "copies get new ids";
  auto rows = ok("list_events");
  ASSERT_EQ(rows.size(), 2u);
  // Finds the copy by its id, so the check does not depend on the order of the list.
  const auto& row = rows[0]["id"] == copy ? rows[0] : rows[1];
  EXPECT_EQ(row["name"], "Copy");
  // The copy is dated today and does not take over 2020-02-02 from its source.
  EXPECT_EQ(row["date"], text("SELECT date('now', 'localtime')"));
  EXPECT_EQ(row["bg"]["color"], "#102030");
  EXPECT_EQ(row["bg"]["text"], "#ffffff");
  EXPECT_EQ(row["theme_id"], 2);
  EXPECT_EQ(row["items"], 3);
}

TEST_F(EventRowsTest, CopyTurnsEventsIntoTemplatesAndBack) {
  auto id = create_event("Sunday");
  auto tpl = ok("copy_event", {{"id", id}, {"name", "Plan"}, {"asTemplate", true}}).get<std::int64_t>();
  // Copies the template back into an event, so the flag must come from the argument and not from
  // the row copied.
  auto back = ok("copy_event", {{"id", tpl}, {"name", "Next"}, {"asTemplate", false}}).get<std::int64_t>();
  EXPECT_EQ(query_int("SELECT template FROM events WHERE id=" + std::to_string(tpl)), 1);
  EXPECT_EQ(query_int("SELECT template FROM events WHERE id=" + std::to_string(back)), 0);
  // Unlike the flag of list_events, asTemplate has to be given.
  EXPECT_NE(error("copy_event", {{"id", id}, {"name", "No flag"}}), "");
}

TEST_F(EventRowsTest, AFailedCopyLeavesNothingBehind) {
  EXPECT_EQ(error("copy_event", {{"id", 99}, {"name", "X"}, {"asTemplate", false}}), "Event not found");
  auto id = create_event("Sunday");
  exec("INSERT INTO event_items (event_id, position, kind) VALUES (" + std::to_string(id) + ", 0, 'slide')");
  // The item copy fails after the event row went in: neither stays.
  exec("CREATE TRIGGER no_copies BEFORE INSERT ON event_items BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
  EXPECT_EQ(error("copy_event", {{"id", id}, {"name", "Copy"}, {"asTemplate", false}}), "disk I/O error");
  // Both counts are those from before the failed copy: the one event and its one item.
  EXPECT_EQ(query_int("SELECT count(*) FROM events"), 1);
  EXPECT_EQ(query_int("SELECT count(*) FROM event_items"), 1);
}

TEST_F(EventRowsTest, StoreFailuresOfListAndDeleteAreLoggedThoseOfWritesAnswered) {
  auto id = create_event("Sunday");
  // From here on, statements touching the events table fail to prepare. The log is counted after
  // this, so the two lines expected below belong to the commands alone.
  break_table("events");
  auto lines = error_line_count();
  EXPECT_NE(error("list_events"), "");
  EXPECT_NE(error("delete_event", {{"id", id}}), "");
  EXPECT_EQ(error_line_count(), lines + 2);
  EXPECT_NE(error("create_event", {{"event", {{"name", "X"}}}}), "");
  EXPECT_NE(error("update_event", {{"id", id}, {"event", {{"name", "X"}}}}), "");
  // Create and update hand their error to the caller and add no line, so the count stays where
  // list and delete left it.
  EXPECT_EQ(error_line_count(), lines + 2);
}

}  // namespace
}  // namespace vl::events
