/*
 * Checks the commands that set the background of an event or an item and the transition of an
 * item, by sending them arguments and reading the raw columns afterwards. A background arrives as
 * a JSON object and is reduced to the fields its mode uses, so the tests compare both what is kept
 * and what is dropped. Refused or failed commands must leave the row as well as the recency mark
 * of the picture untouched. The last test covers the colour normaliser directly.
 */
#include <gtest/gtest.h>

#include "event_fixture.h"
#include "events/background.h"

namespace vl::events {
namespace {

// Gives each test one event, one clock item and one picture, the rows the commands act on.
class BackgroundTest : public testing::EventCommands {
 protected:
  void SetUp() override {
    EventCommands::SetUp();
    event_ = create_event("Sunday");
    item_ = ok("add_event_item", {{"eventId", event_}, {"item", {{"kind", "clock"}}}}).get<std::int64_t>();
    picture_ = add_media("image", "cross.png", themes::testing::png_bytes(64));
    // Starts with no recency mark, so one found later was set by the command under test.
    exec("UPDATE media SET last_used=NULL");
  }
  // Builds a complete background object and lets the test override single fields, so each case
  // names only what matters to it.
  static Json bg(Json fields) {
    Json b = {{"mode", "inherit"}, {"color", nullptr}, {"media_id", nullptr}, {"dim", 0}, {"text", nullptr}, {"fit", nullptr}};
    b.update(fields);
    return b;
  }
  // Joins the six background columns into one string, such as "color|#000000|NULL|0|NULL|NULL".
  // The ifnull calls are needed because joining with NULL would turn the whole string into NULL.
  std::string stored(const std::string& table, std::int64_t id) {
    return text("SELECT bg_mode || '|' || ifnull(bg_color,'NULL') || '|' || ifnull(bg_media,'NULL') || '|' || bg_dim ||"
                " '|' || ifnull(bg_text,'NULL') || '|' || ifnull(bg_fit,'NULL') FROM " + table + " WHERE id=" +
                std::to_string(id));
  }
  std::int64_t event_ = 0, item_ = 0, picture_ = 0;
};

TEST_F(BackgroundTest, StoredShapesOfEachMode) {
  auto p = std::to_string(picture_);
  struct Case {
    Json background;
    std::string stored;
  };
  // Inherit keeps none of the given fields. Colour mode trims and lower-cases its colour, treats a
  // blank text colour as none, and drops dim, fit and picture. Media mode drops the colour and
  // falls back to "cover" when no fit is given.
  std::vector<Case> cases = {
      {bg({{"text", "#FFFFFF"}, {"color", "#123456"}}), "inherit|NULL|NULL|0|NULL|NULL"},
      {bg({{"mode", "color"}, {"color", " #ABCDEF "}, {"dim", 50}, {"fit", "contain"}, {"media_id", picture_}}),
       "color|#abcdef|NULL|0|NULL|NULL"},
      {bg({{"mode", "color"}, {"color", "#000000"}, {"text", " "}}), "color|#000000|NULL|0|NULL|NULL"},
      {bg({{"mode", "color"}, {"color", "#000000"}, {"text", "#FfFfFf"}}), "color|#000000|NULL|0|#ffffff|NULL"},
      {bg({{"mode", "media"}, {"media_id", picture_}}), "media|NULL|" + p + "|0|NULL|cover"},
      {bg({{"mode", "media"}, {"media_id", picture_}, {"dim", 80}, {"fit", "stretch"}, {"color", "#111111"}}),
       "media|NULL|" + p + "|80|NULL|stretch"},
  };
  for (const auto& c : cases) {
    // Both commands run every case on the same two rows, one after another. A column left over
    // from the case before would therefore show: the media cases follow colour ones and still
    // expect a NULL colour.
    for (auto [command, table, id] : {std::tuple{"set_event_background", "events", event_},
                                      std::tuple{"set_item_background", "event_items", item_}}) {
      EXPECT_EQ(ok(command, {{"id", id}, {"background", c.background}}), nullptr) << c.background.dump();
      EXPECT_EQ(stored(table, id), c.stored) << command << " " << c.background.dump();
    }
  }
  EXPECT_NE(text("SELECT last_used FROM media"), "NULL") << "a media background marks its file";
}

TEST_F(BackgroundTest, RefusalsWriteNothing) {
  auto sound = add_media("audio", "bell.ogg", "a", "ogg");
  // Each pair holds a background and its exact message. The case with picture 999 and dim 99 has
  // two faults, and its message shows that the picture is looked up before the dim is judged. The
  // limits of dim are probed just outside, at 81 and -1.
  std::vector<std::pair<Json, std::string>> cases = {
      {bg({{"text", "white"}}), "Choose a valid text colour."},
      {bg({{"mode", "color"}, {"color", "#abc"}}), "Choose a colour."},
      {bg({{"mode", "color"}}), "Choose a colour."},
      {bg({{"mode", "color"}, {"color", "#abcdef12"}}), "Choose a colour."},
      {bg({{"mode", "media"}}), "Choose an image."},
      {bg({{"mode", "media"}, {"media_id", 999}, {"dim", 99}}), "That image is no longer in the library."},
      {bg({{"mode", "media"}, {"media_id", sound}}), "Choose a picture or a video for the background."},
      {bg({{"mode", "media"}, {"media_id", picture_}, {"dim", 81}}), "Darkening must be between 0 and 80%."},
      {bg({{"mode", "media"}, {"media_id", picture_}, {"dim", -1}}), "Darkening must be between 0 and 80%."},
      {bg({{"mode", "media"}, {"media_id", picture_}, {"fit", "Cover"}}), "Unknown fit option."},
      {bg({{"mode", "Color"}, {"color", "#000000"}}), "Unknown background type."},
  };
  // A stored background other than the default makes a partial write visible; the check after the
  // loop expects exactly this one.
  exec("UPDATE events SET bg_mode='color', bg_color='#010101'");
  for (const auto& [background, message] : cases) {
    EXPECT_EQ(error("set_event_background", {{"id", event_}, {"background", background}}), message)
        << background.dump();
  }
  EXPECT_EQ(stored("events", event_), "color|#010101|NULL|0|NULL|NULL");
  EXPECT_EQ(text("SELECT last_used FROM media WHERE id=" + std::to_string(picture_)), "NULL");

  // The background is valid here and only the item is missing, so a mark set before the item was
  // found would have to be undone.
  EXPECT_EQ(error("set_item_background", {{"id", 999}, {"background", bg({{"mode", "media"}, {"media_id", picture_}})}}),
            "Not found");
  EXPECT_EQ(text("SELECT last_used FROM media WHERE id=" + std::to_string(picture_)), "NULL");
}

TEST_F(BackgroundTest, TheArgumentReaderNeedsAModeAndANumberForDim) {
  // Without a mode, or with null for dim, the arguments cannot be read at all; only the presence
  // of an error is checked, not its words. An unknown extra key is ignored.
  EXPECT_NE(error("set_event_background", {{"id", event_}, {"background", {{"color", "#000000"}}}}), "");
  EXPECT_NE(error("set_event_background", {{"id", event_}, {"background", {{"mode", "inherit"}, {"dim", nullptr}}}}), "");
  EXPECT_EQ(ok("set_event_background", {{"id", event_}, {"background", {{"mode", "inherit"}, {"extra", 1}}}}), nullptr);
}

TEST_F(BackgroundTest, AFailedRecencyMarkUndoesTheBackground) {
  // The trigger lets the background itself be written and fails only the update of last_used, so
  // both must share one transaction for the item to stay at its defaults.
  exec("CREATE TRIGGER no_marks BEFORE UPDATE OF last_used ON media BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
  EXPECT_EQ(error("set_item_background", {{"id", item_}, {"background", bg({{"mode", "media"}, {"media_id", picture_}})}}),
            "disk I/O error");
  EXPECT_EQ(stored("event_items", item_), "inherit|NULL|NULL|0|NULL|NULL");
}

TEST_F(BackgroundTest, Transitions) {
  for (const char* name : {"none", "fade", "slide", "slideleft", "slideright", "zoom"}) {
    EXPECT_EQ(ok("set_item_transition", {{"id", item_}, {"transition", name}}), nullptr);
    EXPECT_EQ(text("SELECT transition FROM event_items"), name);
  }
  EXPECT_EQ(error("set_item_transition", {{"id", item_}, {"transition", "Fade"}}), "Unknown transition.");
  // The refused "Fade" leaves "zoom", the last name the loop stored. Names are matched with their
  // case.
  EXPECT_EQ(text("SELECT transition FROM event_items"), "zoom");
  EXPECT_EQ(ok("set_item_transition", {{"id", item_}, {"transition", nullptr}}), nullptr);
  // The helper text() returns the word NULL for a null column, so this means the transition was
  // cleared.
  EXPECT_EQ(text("SELECT transition FROM event_items"), "NULL");
  EXPECT_EQ(error("set_item_transition", {{"id", 999}, {"transition", "fade"}}), "Not found");
}

TEST(HexColour, OnlySixDigitsAfterAHash) {
  EXPECT_EQ(normalize_hex_color(" #A0b1C2\n"), "#a0b1c2");
  // Covers three and eight digits, a colour name, a missing hash, letters beyond f and the empty
  // string.
  for (const char* bad : {"#abc", "red", "#abcdef12", "abcdef1", "#ghijkl", ""}) {
    EXPECT_EQ(normalize_hex_color(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace vl::events
