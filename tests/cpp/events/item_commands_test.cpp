/*
 * Drives the add, update, remove and move commands for event items, then reads the event_items
 * rows back with SQL, so what was stored is judged apart from what a command returned. Each test
 * starts with a new event whose id SetUp keeps in event_, the default target of the helpers.
 * Positions tie the tests together: adding appends from 0, removing closes the gap and moving
 * swaps neighbours, so order() is compared after each change. The failure tests break a table or
 * plant a trigger, then check both the reported error and the rows left behind.
 */
#include <gtest/gtest.h>

#include "event_fixture.h"
#include "events/item_input.h"

namespace vl::events {
namespace {

using vl::testing::error_line_count;

class ItemCommandsTest : public testing::EventCommands {
 protected:
  void SetUp() override {
    EventCommands::SetUp();
    event_ = create_event("Sunday");
  }
  // An event of 0 means none was given and falls back to event_, so 0 itself can't be targeted.
  // The command's result is the new row's id, which the tests feed into later commands and SQL.
  std::int64_t add(Json item, std::int64_t event = 0) {
    return ok("add_event_item", {{"eventId", event ? event : event_}, {"item", std::move(item)}}).get<std::int64_t>();
  }
  std::string add_error(Json item) { return error("add_event_item", {{"eventId", event_}, {"item", std::move(item)}}); }
  // "id:position" of the event's items in run-sheet order.
  std::string order() {
    // The inner SELECT sorts first because group_concat joins rows in the order it receives them.
    // Items 4 and 5 at places 0 and 1 give "4:0 5:1".
    return text("SELECT group_concat(id || ':' || position, ' ') FROM (SELECT id, position FROM event_items"
                " WHERE event_id=" + std::to_string(event_) + " ORDER BY position)");
  }
  // The text in col goes into the SELECT unquoted, so a caller may pass a whole SQL expression as
  // well as one column name.
  std::string column(std::int64_t id, const std::string& col) {
    return text("SELECT " + col + " FROM event_items WHERE id=" + std::to_string(id));
  }
  std::int64_t event_ = 0;
};

TEST_F(ItemCommandsTest, EveryKindIsStoredAsSent) {
  auto picture = add_media("image", "cross.png", themes::testing::png_bytes(64));
  auto film = add_media("video", "intro.mp4", "v", "mp4");
  auto sound = add_media("audio", "bell.ogg", "a", "ogg");
  // The names in columns must be separated by exactly a comma and one space. The expected values
  // in stored are joined by a bar, with the word NULL for an empty column.
  struct Case {
    Json item;
    std::string columns, stored;
  };
  // The expected values pin the clean-up done on the way in: titles and bodies lose outer blanks,
  // CRLF becomes LF, a language code is trimmed and put in lower case, and versions are joined by
  // commas. A field left out shows its default, such as "en" for a slide's language or 24h for a
  // clock.
  std::vector<Case> cases = {
      {{{"kind", "song"}, {"song_id", 12}, {"title", " Opening "}}, "kind, title, song_id", "song|Opening|12"},
      {{{"kind", "bible"}, {"translations", {"KJV", "MAL"}}, {"book", "JHN"}, {"chapter", 3}, {"verse_start", 16},
        {"verse_end", 18}},
       "translations, book, chapter, verse_start, verse_end", "KJV,MAL|JHN|3|16|18"},
      {{{"kind", "slide"}, {"body", "  One\r\nTwo  "}, {"lang", " EN-GB "}}, "body, lang", "One\nTwo|en-gb"},
      {{{"kind", "slide"}, {"body", "Hi"}}, "lang, title", "en|NULL"},
      {{{"kind", "clock"}}, "clock_format, show_seconds", "24h|0"},
      {{{"kind", "clock"}, {"clock_format", "12h"}, {"show_seconds", true}}, "clock_format, show_seconds", "12h|1"},
      {{{"kind", "timer"}, {"timer_mode", "up"}}, "timer_mode", "up"},
      {{{"kind", "timer"}, {"timer_mode", "until"}, {"target_time", "09:30"}}, "target_time", "09:30"},
      {{{"kind", "timer"}, {"timer_mode", "down"}, {"duration_secs", 86400}}, "duration_secs", "86400"},
      {{{"kind", "image"}, {"media_id", picture}}, "media_id", std::to_string(picture)},
      {{{"kind", "video"}, {"media_id", film}, {"autoplay", false}, {"repeat", true}}, "autoplay, repeat", "0|1"},
      {{{"kind", "audio"}, {"media_id", sound}, {"body", "kept"}}, "body, bg_mode, bg_dim, transition",
       "kept|inherit|0|NULL"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    auto id = add(cases[i].item);
    // Nothing is removed during the loop, so the index of a case is also the next free position,
    // starting at 0.
    EXPECT_EQ(column(id, "position"), std::to_string(i));
    std::string expr;
    std::string cols = cases[i].columns;
    // Builds one SQL expression from the column list: "lang, title" becomes ifnull(lang, 'NULL')
    // || '|' || ifnull(title, 'NULL'). Without ifnull a single NULL column would turn the whole
    // joined string into NULL. The last name has no comma after it, which ends the loop.
    for (std::size_t at = 0; at <= cols.size();) {
      auto comma = cols.find(", ", at);
      auto name = cols.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
      expr += (expr.empty() ? "" : " || '|' || ") + ("ifnull(" + name + ", 'NULL')");
      if (comma == std::string::npos) break;
      at = comma + 2;
    }
    EXPECT_EQ(column(id, expr), cases[i].stored) << cases[i].item.dump();
  }
}

TEST_F(ItemCommandsTest, ValidationMessages) {
  // Used below under kind image: a file of another kind gets the same message as an id that does
  // not exist.
  auto film = add_media("video", "intro.mp4", "v", "mp4");
  // Each pair holds an item and the exact message it must get. An empty message asks only for some
  // error text, and is used for the two items with a wrongly typed field: a fractional song_id and
  // a plain string for translations.
  std::vector<std::pair<Json, std::string>> cases = {
      {{{"kind", "song"}}, "Choose a song."},
      {{{"kind", "bible"}, {"book", "JHN"}, {"chapter", 3}}, "Choose one to three Bible versions."},
      {{{"kind", "bible"}, {"translations", Json::array()}, {"book", "JHN"}, {"chapter", 3}},
       "Choose one to three Bible versions."},
      {{{"kind", "bible"}, {"translations", {"A", "B", "C", "D"}}, {"book", "JHN"}, {"chapter", 3}},
       "Choose one to three Bible versions."},
      {{{"kind", "bible"}, {"translations", {"A,B"}}, {"book", "JHN"}, {"chapter", 3}}, "Invalid Bible version."},
      {{{"kind", "bible"}, {"translations", {"A", "  "}}, {"book", "JHN"}, {"chapter", 3}}, "Invalid Bible version."},
      {{{"kind", "bible"}, {"translations", {"A"}}, {"book", ""}, {"chapter", 3}}, "Choose a book."},
      {{{"kind", "bible"}, {"translations", {"A"}}, {"book", "JHN"}, {"chapter", 0}}, "Choose a chapter."},
      {{{"kind", "bible"}, {"translations", {"A"}}, {"book", "JHN"}}, "Choose a chapter."},
      {{{"kind", "bible"}, {"translations", {"A"}}, {"book", "JHN"}, {"chapter", 3}, {"verse_start", 0}},
       "Verse numbers start at 1."},
      {{{"kind", "bible"}, {"translations", {"A"}}, {"book", "JHN"}, {"chapter", 3}, {"verse_start", 5},
        {"verse_end", 3}},
       "The last verse comes before the first."},
      {{{"kind", "bible"}, {"translations", {"A"}}, {"book", "JHN"}, {"chapter", 3}, {"verse_end", 3}},
       "Give the first verse too."},
      {{{"kind", "slide"}, {"body", " \r\n "}}, "Type the text for the slide."},
      {{{"kind", "slide"}, {"body", std::string(kMaxItemTextBytes, 'x')}, {"title", "T"}},
       "The text is too long: an item holds at most 256 KB of text."},
      {{{"kind", "clock"}, {"title", std::string(kMaxItemTextBytes + 1, 'x')}},
       "The text is too long: an item holds at most 256 KB of text."},
      {{{"kind", "slide"}, {"body", "x"}, {"lang", "e"}}, "Choose a language."},
      {{{"kind", "slide"}, {"body", "x"}, {"lang", "abcdefghij"}}, "Choose a language."},
      {{{"kind", "slide"}, {"body", "x"}, {"lang", "en_gb"}}, "Choose a language."},
      {{{"kind", "clock"}, {"clock_format", "24H"}}, "Choose 12-hour or 24-hour time."},
      {{{"kind", "timer"}}, "Choose a timer type."},
      {{{"kind", "timer"}, {"timer_mode", "Down"}}, "Choose a timer type."},
      {{{"kind", "timer"}, {"timer_mode", "until"}, {"target_time", "9:30"}},
       "Enter the time as HH:MM, for example 10:30."},
      {{{"kind", "timer"}, {"timer_mode", "down"}, {"duration_secs", 0}}, "Set a time between 1 second and 24 hours."},
      {{{"kind", "timer"}, {"timer_mode", "down"}, {"duration_secs", 86401}},
       "Set a time between 1 second and 24 hours."},
      {{{"kind", "image"}}, "Choose an image from the library."},
      {{{"kind", "video"}}, "Choose a video from the library."},
      {{{"kind", "audio"}}, "Choose an audio file from the library."},
      {{{"kind", "image"}, {"media_id", film}}, "That file is not in the library any more."},
      {{{"kind", "image"}, {"media_id", 999}}, "That file is not in the library any more."},
      {{{"kind", "Song"}, {"song_id", 1}}, "Unknown item type."},
      {{{"title", "no kind"}}, "invalid args `item` for command `add_event_item`: missing field `kind`"},
      {{{"kind", "song"}, {"song_id", 1.5}}, ""},
      {{{"kind", "bible"}, {"translations", "KJV"}}, ""},
  };
  for (const auto& [item, message] : cases) {
    auto got = add_error(item);
    if (message.empty()) {
      EXPECT_NE(got, "") << item.dump();
    } else {
      EXPECT_EQ(got, message) << item.dump();
    }
  }
  // Each case above was refused, so a row here would mean that an item was stored in spite of its
  // error.
  EXPECT_EQ(query_int("SELECT count(*) FROM event_items"), 0);
  // At the limit an item is taken.
  ok("add_event_item",
     {{"eventId", event_}, {"item", {{"kind", "slide"}, {"body", std::string(kMaxItemTextBytes - 1, 'x')}, {"title", "T"}}}});
}

// Hours and minutes need two digits each, within 00 to 23 and 00 to 59, with a colon between them
// and nothing after. An absent time is refused like a malformed one.
TEST_F(ItemCommandsTest, TimesOfDay) {
  for (const char* good : {"00:00", "07:05", "23:59"}) EXPECT_TRUE(parse_hh_mm(std::string(good))) << good;
  for (const char* bad : {"7:05", "24:00", "12:60", "12-30", "12:30:00", "ab:cd", "1a:00", ""}) {
    EXPECT_FALSE(parse_hh_mm(std::string(bad))) << bad;
  }
  EXPECT_FALSE(parse_hh_mm(std::nullopt));
}

TEST_F(ItemCommandsTest, UpdateReplacesTheContentAndKeepsPlaceBackgroundAndMarks) {
  auto picture = add_media("image", "cross.png", themes::testing::png_bytes(64));
  // Clears any earlier mark, so a value found after the add can only come from the add.
  exec("UPDATE media SET last_used=NULL");
  auto first = add({{"kind", "slide"}, {"body", "A"}});
  auto id = add({{"kind", "image"}, {"media_id", picture}, {"title", "T"}});
  EXPECT_NE(text("SELECT last_used FROM media"), "NULL") << "adding marks the file as used";
  exec("UPDATE media SET last_used=NULL");
  // Written by SQL because these columns are not part of the item sent to the update. They must
  // come through it unchanged.
  exec("UPDATE event_items SET bg_mode='color', bg_color='#000000', transition='fade', theme_id=2 WHERE id=" +
       std::to_string(id));
  // The new item names only its kind. The old title and media_id must therefore become NULL and
  // the clock defaults must appear, which tells a full replacement from a merge.
  EXPECT_EQ(ok("update_event_item", {{"id", id}, {"item", {{"kind", "clock"}}}}), nullptr);
  // The last four columns run together without bars: position 1, mode color, transition fade and
  // theme 2 read as "1colorfade2".
  EXPECT_EQ(column(id, "kind || '|' || ifnull(title,'NULL') || '|' || clock_format || '|' || show_seconds || '|' ||"
                       " ifnull(media_id,'NULL') || '|' || position || bg_mode || transition || theme_id"),
            "clock|NULL|24h|0|NULL|1colorfade2");
  EXPECT_EQ(ok("update_event_item", {{"id", id}, {"item", {{"kind", "image"}, {"media_id", picture}}}}), nullptr);
  EXPECT_EQ(text("SELECT last_used FROM media"), "NULL") << "updating does not";
  EXPECT_EQ(error("update_event_item", {{"id", 999}, {"item", {{"kind", "clock"}}}}), "Item not found");
  // Validation has to fail before the row is touched, so the old body is still there afterwards.
  EXPECT_EQ(error("update_event_item", {{"id", first}, {"item", {{"kind", "slide"}}}}), "Type the text for the slide.");
  EXPECT_EQ(column(first, "body"), "A");
}

// The refusal comes from the database's foreign key and its text reaches the caller as it is. The
// test therefore depends on foreign keys being enforced on the connection.
TEST_F(ItemCommandsTest, AddingToAMissingEventFailsOnItsKey) {
  EXPECT_EQ(error("add_event_item", {{"eventId", 999}, {"item", {{"kind", "clock"}}}}),
            "FOREIGN KEY constraint failed");
  EXPECT_EQ(query_int("SELECT count(*) FROM event_items"), 0);
}

TEST_F(ItemCommandsTest, RemoveClosesTheGapAndIgnoresUnknownIds) {
  auto a = add({{"kind", "clock"}}), b = add({{"kind", "clock"}}), c = add({{"kind", "clock"}});
  // Taking out the first of three shifts b from 1 to 0 and c from 2 to 1.
  EXPECT_EQ(ok("remove_event_item", {{"id", a}}), nullptr);
  EXPECT_EQ(order(), std::to_string(b) + ":0 " + std::to_string(c) + ":1");
  // Removing an unknown id succeeds and changes nothing, whereas updating or moving one is an
  // error.
  EXPECT_EQ(ok("remove_event_item", {{"id", 999}}), nullptr);
  EXPECT_EQ(order(), std::to_string(b) + ":0 " + std::to_string(c) + ":1");
}

TEST_F(ItemCommandsTest, MoveSwapsNeighboursOnePlaceAtATime) {
  auto a = add({{"kind", "clock"}}), b = add({{"kind", "clock"}}), c = add({{"kind", "clock"}});
  // Builds the same text as order() for three ids at places 0, 1 and 2.
  auto ids = [&](std::int64_t x, std::int64_t y, std::int64_t z) {
    return std::to_string(x) + ":0 " + std::to_string(y) + ":1 " + std::to_string(z) + ":2";
  };
  struct Case {
    std::int64_t id, delta;
    std::string after;
  };
  // The steps run on the same rows, so each starts from the order the last one left, and
  // reordering them breaks the expectations. Only the sign of delta counts: 5 takes a from place 0
  // to 1, and -9 takes c from 2 to 1. A zero delta, or a move past either end, succeeds without a
  // change.
  std::vector<Case> cases = {{a, -1, ids(a, b, c)}, {c, 1, ids(a, b, c)}, {a, 5, ids(b, a, c)},
                             {a, 0, ids(b, a, c)},  {c, -9, ids(b, c, a)}, {b, -1, ids(b, c, a)}};
  for (const auto& step : cases) {
    EXPECT_EQ(ok("move_event_item", {{"id", step.id}, {"delta", step.delta}}), nullptr);
    EXPECT_EQ(order(), step.after) << step.id << " by " << step.delta;
  }
  auto lines = error_line_count();
  EXPECT_EQ(error("move_event_item", {{"id", 999}, {"delta", 1}}), "Query returned no rows");
  EXPECT_EQ(error_line_count(), lines + 1);
}

TEST_F(ItemCommandsTest, StoreFailuresAreNeverQuiet) {
  auto a = add({{"kind", "clock"}}), b = add({{"kind", "clock"}});
  auto picture = add_media("image", "cross.png", themes::testing::png_bytes(64));
  // Has to be read before the table is broken, since order() itself queries event_items.
  auto before = order();
  break_table("event_items");
  auto lines = error_line_count();
  // Both ids exist, so these errors come from the broken table. It matters most for removal, where
  // an unknown id is quietly accepted and a failed read could be mistaken for one.
  EXPECT_NE(error("remove_event_item", {{"id", a}}), "");
  EXPECT_NE(error("move_event_item", {{"id", b}, {"delta", -1}}), "");
  EXPECT_EQ(error_line_count(), lines + 2);
  heal();

  // A media read that fails is not taken for a deleted file.
  break_table("media");
  auto got = add_error({{"kind", "image"}, {"media_id", picture}});
  EXPECT_NE(got, "");
  EXPECT_NE(got, "That file is not in the library any more.");
  heal();
  EXPECT_EQ(order(), before);
}

TEST_F(ItemCommandsTest, AFailedSwapLeavesEveryPosition) {
  auto a = add({{"kind", "clock"}});
  add({{"kind", "clock"}});
  auto before = order();
  // The second of the two position writes fails: the first is undone.
  exec("CREATE TRIGGER half_swap BEFORE UPDATE OF position ON event_items WHEN NEW.position = 0"
       " BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
  EXPECT_EQ(error("move_event_item", {{"id", a}, {"delta", 1}}), "disk I/O error");
  EXPECT_EQ(order(), before);
}

}  // namespace
}  // namespace vl::events
