/*
 * Fills an event with items of several kinds and checks what list_event_items works out for them:
 * titles and subtitles, defaults for empty columns, the background and theme in effect, and the
 * flag for a deleted source. Each test gets a new event in event_, adds items through commands, or
 * through SQL where a command would refuse or alter the row, and then reads the list. Another test
 * breaks the tables behind the list one at a time, to show that a failed read is reported as an
 * error. The last one checks the duration text on its own.
 */
#include <gtest/gtest.h>

#include "event_fixture.h"
#include "events/item_list.h"

namespace vl::events {
namespace {

using vl::testing::error_line_count;

class ItemListTest : public testing::EventCommands {
 protected:
  void SetUp() override {
    EventCommands::SetUp();
    event_ = create_event("Sunday");
  }
  std::int64_t add(Json item) { return add_item(event_, std::move(item)); }
  OJson items() { return ok("list_event_items", {{"eventId", event_}}); }
  // Serves both the item and the event command, since they take the same two arguments; the id
  // must belong to whichever one is named.
  void set_bg(const char* command, std::int64_t id, Json bg) {
    EXPECT_EQ(ok(command, {{"id", id}, {"background", std::move(bg)}}), nullptr);
  }
  std::int64_t event_ = 0;
};

TEST_F(ItemListTest, TitlesAndSubtitlesByKind) {
  // MAL gets a name for JHN only, so the GEN case shows the book code standing in for a name that
  // is not there.
  bibles_["MAL"] = {{"JHN", "\xe0\xb4\xaf\xe0\xb5\x8b\xe0\xb4\xb9\xe0\xb4\xa8\xe0\xb5\x8d\xe0\xb4\xa8\xe0\xb4\xbe\xe0\xb5\xbb"}};
  auto song = add_song("Amazing Grace", "[G]Amazing grace", "en");
  auto picture = add_media("image", "cross.png", themes::testing::png_bytes(64));
  struct Case {
    Json item;
    std::string title, subtitle;
  };
  // A song's own title beats the one sent with the item, while clocks, timers, images and slides
  // prefer the sent title. Verses 16 to 16 shrink to 3:16, and 16 to 18 show as a range. With two
  // versions the book name comes from the first. A timer's subtitle still describes the timer when
  // a custom title is set.
  std::vector<Case> cases = {
      {{{"kind", "song"}, {"song_id", song}, {"title", "ignored"}}, "Amazing Grace", "Song \u00b7 en"},
      {{{"kind", "bible"}, {"translations", {"KJV"}}, {"book", "JHN"}, {"chapter", 3}}, "JHN 3", "Bible \u00b7 KJV"},
      {{{"kind", "bible"}, {"translations", {"MAL", "KJV"}}, {"book", "JHN"}, {"chapter", 3}, {"verse_start", 16},
        {"verse_end", 16}},
       "\xe0\xb4\xaf\xe0\xb5\x8b\xe0\xb4\xb9\xe0\xb4\xa8\xe0\xb5\x8d\xe0\xb4\xa8\xe0\xb4\xbe\xe0\xb5\xbb 3:16",
       "Bible \u00b7 MAL + KJV"},
      {{{"kind", "bible"}, {"translations", {"MAL"}}, {"book", "JHN"}, {"chapter", 3}, {"verse_start", 16},
        {"verse_end", 18}},
       "\xe0\xb4\xaf\xe0\xb5\x8b\xe0\xb4\xb9\xe0\xb4\xa8\xe0\xb5\x8d\xe0\xb4\xa8\xe0\xb4\xbe\xe0\xb5\xbb 3:16\u201318",
       "Bible \u00b7 MAL"},
      {{{"kind", "bible"}, {"translations", {"MAL"}}, {"book", "GEN"}, {"chapter", 1}, {"verse_start", 2}},
       "GEN 1:2", "Bible \u00b7 MAL"},
      {{{"kind", "clock"}}, "Clock", "Clock \u00b7 24h"},
      {{{"kind", "clock"}, {"title", "Time"}, {"clock_format", "12h"}}, "Time", "Clock \u00b7 12h"},
      {{{"kind", "timer"}, {"timer_mode", "down"}, {"duration_secs", 90}}, "Countdown 1:30",
       "Timer \u00b7 Countdown 1:30"},
      {{{"kind", "timer"}, {"timer_mode", "down"}, {"duration_secs", 7200}}, "Countdown 2:00:00",
       "Timer \u00b7 Countdown 2:00:00"},
      {{{"kind", "timer"}, {"timer_mode", "until"}, {"target_time", "10:30"}, {"title", "Start"}}, "Start",
       "Timer \u00b7 Countdown to 10:30"},
      {{{"kind", "timer"}, {"timer_mode", "up"}}, "Stopwatch", "Timer \u00b7 Stopwatch"},
      {{{"kind", "image"}, {"media_id", picture}}, "cross.png", "Image"},
      {{{"kind", "image"}, {"media_id", picture}, {"title", "Cross"}}, "Cross", "Image"},
      {{{"kind", "slide"}, {"body", "First\nSecond"}}, "First", "Text slide"},
      {{{"kind", "slide"}, {"body", "First"}, {"title", "Mine"}}, "Mine", "Text slide"},
  };
  for (const auto& c : cases) add(c.item);
  // Inserted by SQL because the add command trims the body and would drop the leading newline.
  // Position 99 puts the row last, and its empty first line yields an empty title.
  exec("INSERT INTO event_items (event_id, position, kind, body) VALUES (" + std::to_string(event_) + ", 99, 'slide', '\nlater')");
  auto list = items();
  ASSERT_EQ(list.size(), cases.size() + 1);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(list[i]["title"], cases[i].title) << cases[i].item.dump();
    EXPECT_EQ(list[i]["subtitle"], cases[i].subtitle) << cases[i].item.dump();
    EXPECT_EQ(list[i]["missing"], false);
  }
  EXPECT_EQ(list.back()["title"], "");
  // Several items use MAL, yet its books are read once for the whole list. The count also relies
  // on items() having been called only once so far.
  EXPECT_EQ(book_reads_, 1) << "one read of a version's books per call";
}

TEST_F(ItemListTest, StoredFieldsAndTheirDefaults) {
  auto id = add({{"kind", "bible"}, {"translations", {"A", "B"}}, {"book", "JHN"}, {"chapter", 3}});
  // The add command refuses a blank version, so SQL is needed to store one. The list must keep the
  // empty middle part instead of dropping it.
  exec("INSERT INTO event_items (event_id, position, kind, translations) VALUES (" + std::to_string(event_) +
       ", 1, 'slide', 'x,,y')");
  auto list = items();
  OJson expected = OJson::parse(R"({"id":0,"kind":"bible","title":"JHN 3","subtitle":"Bible · A + B","missing":false,
    "song_id":null,"translations":["A","B"],"book":"JHN","chapter":3,"verse_start":null,"verse_end":null,
    "body":null,"custom_title":null,"lang":null,"timer_mode":null,"duration_secs":null,"target_time":null,
    "clock_format":null,"show_seconds":false,"media_id":null,"autoplay":true,"repeat":false,
    "bg":{"mode":"inherit","color":null,"media_id":null,"dim":0,"text":null,"fit":null},"eff":null,
    "transition":null,"theme_id":null,"theme_eff":null})");
  // The id is known only at run time. Assigning to the existing key keeps its place, which matters
  // because the dumps are compared as text and so check field order too.
  expected["id"] = id;
  EXPECT_EQ(list[0].dump(), expected.dump());
  EXPECT_EQ(list[1]["translations"], OJson::parse(R"(["x","","y"])"));
  EXPECT_EQ(ok("list_event_items", {{"eventId", 999}}), OJson::array());
}

TEST_F(ItemListTest, BackgroundsCarryDownAndThemesDoNot) {
  auto a = add({{"kind", "clock"}}), b = add({{"kind", "clock"}}), c = add({{"kind", "clock"}});
  // Only b has a background of its own, so a, which stands above it, gets none, and c takes b's.
  // The "from" field names the item that supplied it.
  set_bg("set_item_background", b, {{"mode", "color"}, {"color", "#112233"}});
  EXPECT_EQ(ok("set_item_theme", {{"id", a}, {"themeId", 3}}), nullptr);
  auto list = items();
  EXPECT_EQ(list[0]["eff"], nullptr);
  EXPECT_EQ(list[1]["eff"]["color"], "#112233");
  EXPECT_EQ(list[1]["eff"]["from"], b);
  EXPECT_EQ(list[2]["eff"]["from"], b);
  // Holds only if the "from" key follows the last comma in the dump, which makes it the final
  // field.
  EXPECT_EQ(list[2]["eff"].dump().find("\"from\""), list[2]["eff"].dump().rfind(",") + 1) << "from comes last";
  EXPECT_EQ(list[0]["theme_eff"], 3);
  EXPECT_EQ(list[1]["theme_eff"], nullptr);

  auto picture = add_media("image", "cross.png", themes::testing::png_bytes(64));
  // The event's background now fills in for a, with a null "from" because no item supplied it. For
  // c the nearer background from b still wins.
  set_bg("set_event_background", event_, {{"mode", "media"}, {"media_id", picture}});
  EXPECT_EQ(ok("set_event_theme", {{"id", event_}, {"themeId", 2}}), nullptr);
  list = items();
  EXPECT_EQ(list[0]["eff"]["media_id"], picture);
  EXPECT_EQ(list[0]["eff"]["from"], nullptr);
  EXPECT_EQ(list[2]["eff"]["from"], b);
  // The item's own theme 3 beats the event's theme 2. The last item has none and takes 2 from the
  // event, not 3 from the item above.
  EXPECT_EQ(list[0]["theme_eff"], 3);
  EXPECT_EQ(list[2]["theme_eff"], 2);
  (void)c;
}

TEST_F(ItemListTest, WhatWasDeletedIsShownAsMissing) {
  auto song = add_song("Gone", "words");
  auto film = add_media("video", "intro.mp4", "v", "mp4");
  add({{"kind", "song"}, {"song_id", song}});
  add({{"kind", "video"}, {"media_id", film}, {"title", "Intro"}});
  add({{"kind", "bible"}, {"translations", {"REMOVED"}}, {"book", "JHN"}, {"chapter", 3}});
  auto themed = add({{"kind", "clock"}});
  auto theme = ok("create_theme", {{"name", "Temp"}, {"theme", Json::parse(themes::serialize_theme(themes::default_theme()))}});
  ok("set_item_theme", {{"id", themed}, {"themeId", theme}});
  // The deletions come after the adds because adding an item checks that its media file exists.
  remove_song(song);
  exec("DELETE FROM media WHERE id=" + std::to_string(film));
  ok("delete_theme", {{"id", theme}});
  // A song item without song_id can't be added through the command, so the row is written
  // directly. Position 9 sorts it after the other four.
  exec("INSERT INTO event_items (event_id, position, kind) VALUES (" + std::to_string(event_) + ", 9, 'song')");

  auto list = items();
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0]["title"], "(song was deleted)");
  EXPECT_EQ(list[0]["subtitle"], "Song");
  EXPECT_EQ(list[0]["missing"], true);
  // The custom title "Intro" gives way to the notice once the file is gone.
  EXPECT_EQ(list[1]["title"], "(video was deleted)");
  EXPECT_EQ(list[1]["subtitle"], "Video");
  EXPECT_EQ(list[1]["missing"], true);
  // An unavailable Bible version does not make the item missing; the title falls back to the book
  // code.
  EXPECT_EQ(list[2]["title"], "JHN 3");
  EXPECT_EQ(list[2]["missing"], false);
  EXPECT_EQ(list[3]["theme_eff"], nullptr);
  EXPECT_EQ(list[4]["title"], "(song was deleted)") << "a song item without a song";
}

TEST_F(ItemListTest, AFailingLookupIsAnErrorNotADeletedSong) {
  add({{"kind", "song"}, {"song_id", add_song("Here", "words")}});
  auto lines = error_line_count();
  {
    // The block gives the songs database back before the command runs, as the list has to read it
    // too. Renaming the table makes the lookup fail outright, where a deleted song would merely
    // find no row.
    auto songs = dbs_.songs_db.lock().value();
    ASSERT_TRUE(songs->exec("ALTER TABLE songs RENAME TO songs_gone"));
  }
  EXPECT_NE(error("list_event_items", {{"eventId", event_}}), "");
  EXPECT_EQ(error_line_count(), lines + 1);
  {
    auto songs = dbs_.songs_db.lock().value();
    ASSERT_TRUE(songs->exec("ALTER TABLE songs_gone RENAME TO songs"));
  }
  // Each round adds an image item before breaking a table, so heal() must run before the next
  // round can add again.
  for (const char* table : {"events", "event_items", "media"}) {
    add({{"kind", "image"}, {"media_id", add_media("image", "p.png", themes::testing::png_bytes(64))}});
    break_table(table);
    EXPECT_NE(error("list_event_items", {{"eventId", event_}}), "") << table;
    heal();
  }
  // One song and three images, one per round: the failed listings took nothing away.
  EXPECT_EQ(items().size(), 4u);
}

TEST(Durations, MinutesBelowAnHourHoursFromThen) {
  // Seconds take two digits throughout, minutes only once hours are shown: 300 gives 5:00 and 3600
  // gives 1:00:00. Hours do not wrap at a day, so 86400 gives 24:00:00, and a negative length
  // counts as zero.
  std::vector<std::pair<std::int64_t, std::string>> cases = {
      {0, "0:00"}, {59, "0:59"}, {300, "5:00"}, {3599, "59:59"}, {3600, "1:00:00"}, {86400, "24:00:00"}, {-5, "0:00"}};
  for (const auto& [secs, text] : cases) EXPECT_EQ(format_duration(secs), text) << secs;
}

}  // namespace
}  // namespace vl::events
