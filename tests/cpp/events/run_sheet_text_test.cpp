/*
 * Checks the text export of an event's running order against golden files and literal strings, the
 * layout of chords over words, and the saving of such text to disk. The export tests build an
 * event through the fixture's helpers, run the export command with switches for lyrics, chords and
 * per-song transposition, and compare whole texts. Later tests break tables to see that a database
 * failure is reported as an error. The saving tests first register a path as chosen in the dialog,
 * then call the save command; one swaps in a file system that fails on demand and has to put the
 * real one back.
 */
#include <gtest/gtest.h>

#include "event_fixture.h"
#include "events/run_sheet_text.h"
#include "lyrics/lyric_parser.h"
#include "support/fault_file_system.h"
#include "support/files.h"

namespace vl::events {
namespace {

namespace fs = std::filesystem;
using vl::testing::error_line_count;
using vl::testing::read_file;

std::string golden(const std::string& name) {
  return read_file(fs::path(VL_SOURCE_DIR) / "tests/cpp/events/golden" / name);
}

class RunSheetTextTest : public testing::EventCommands {
 protected:
  void SetUp() override {
    EventCommands::SetUp();
    event_ = create_event("Sunday");
    exec("UPDATE events SET date='2024-05-12'");
  }
  // A null `transposes` leaves the songs in their own keys. A result that is not a string becomes
  // "", which matches no golden text, so the comparison in the test fails with a readable
  // difference.
  std::string text_of(bool lyrics, bool chords, Json transposes = nullptr) {
    auto r = ok("export_run_sheet_text", {{"eventId", event_},
                                         {"includeLyrics", lyrics},
                                         {"includeChords", chords},
                                         {"transposes", std::move(transposes)}});
    return r.is_string() ? r.get<std::string>() : "";
  }
  // Builds one event that mixes timers, songs, slides, scripture, a clock and an image. The order
  // of the add_item calls is the numbering the golden files expect, so a new item belongs there
  // only together with new golden files.
  void english_sheet() {
    bibles_["KJV"] = {{"JHN", "John"}};
    // The lyrics cover the awkward chord positions: a marker inside a line, two chords on one
    // line, and an [Em] that stands on a line of its own with no words under it.
    song_ = add_song("Amazing Grace", "#Verse 1\n[G]Amazing [D]grace\n[C]how [G]sweet\n\n[Em]\nthe sound", "en", "G",
                     "J. Zizadu");
    auto plain = add_song("Plain", "Just words\n\nSecond part");
    auto gone = add_song("Gone", "x");
    add_item(event_, {{"kind", "timer"}, {"timer_mode", "down"}, {"duration_secs", 300}});
    add_item(event_, {{"kind", "song"}, {"song_id", song_}});
    add_item(event_, {{"kind", "slide"}, {"body", "A\n\nB"}, {"title", "Welcome"}});
    add_item(event_, {{"kind", "bible"}, {"translations", {"KJV", "WEB"}}, {"book", "JHN"}, {"chapter", 3},
                      {"verse_start", 16}, {"verse_end", 18}});
    add_item(event_, {{"kind", "clock"}, {"clock_format", "12h"}});
    add_item(event_, {{"kind", "image"}, {"media_id", add_media("image", "cross.png", themes::testing::png_bytes(64))}});
    add_item(event_, {{"kind", "song"}, {"song_id", gone}});
    add_item(event_, {{"kind", "song"}, {"song_id", plain}});
    // The song goes only after its item was added, so the running order holds an item that points
    // at a song no longer in the library.
    remove_song(gone);
  }
  std::int64_t event_ = 0, song_ = 0;
};

TEST_F(RunSheetTextTest, EnglishOutlineLyricsAndTransposedChords) {
  english_sheet();
  EXPECT_EQ(text_of(false, false), golden("english_outline.txt"));
  EXPECT_EQ(text_of(true, false), golden("english_lyrics.txt"));
  // Transpositions are keyed by the song id written as a string, because JSON object keys are
  // strings. Up two semitones turns G into A and D into E.
  EXPECT_EQ(text_of(true, true, {{std::to_string(song_), 2}}), golden("english_chords_up2.txt"));
  // Whole octaves and huge shifts come to the same key without overflow.
  EXPECT_EQ(text_of(true, true, {{std::to_string(song_), 14}}), golden("english_chords_up2.txt"));
  // 14 is 12 + 2 and -10 is -12 + 2, so both must give the text of a shift by 2.
  EXPECT_EQ(text_of(true, true, {{std::to_string(song_), -10}}), golden("english_chords_up2.txt"));
  // INT64_MAX % 12 is 7. Adding a note's own position to the raw shift would overflow a signed
  // 64-bit integer, so the shift has to be reduced first.
  EXPECT_EQ(text_of(true, true, {{std::to_string(song_), INT64_MAX}}),
            text_of(true, true, {{std::to_string(song_), INT64_MAX % 12}}));
}

TEST_F(RunSheetTextTest, MalayalamWithTransliterationPlacesChordsByCharacter) {
  // Each Malayalam character here takes three bytes in UTF-8, so columns counted in bytes would
  // push the chords far to the right. The [D] marker sits between a consonant and the sign that
  // joins it to the next one, which means the words must come out joined again once the marker is
  // removed. The line that starts with ~ is the transliteration.
  song_ = add_song("\xe0\xb4\xb8\xe0\xb5\x8d\xe0\xb4\xa4\xe0\xb5\x8b\xe0\xb4\xa4\xe0\xb5\x8d\xe0\xb4\xb0\xe0\xb4\x82",
                   "#\xe0\xb4\xaa\xe0\xb4\xb2\xe0\xb5\x8d\xe0\xb4\xb2\xe0\xb4\xb5\xe0\xb4\xbf\n"
                   "[G]\xe0\xb4\xb8[D]\xe0\xb5\x8d\xe0\xb4\xa4\xe0\xb5\x8b\xe0\xb4\xa4\xe0\xb5\x8d\xe0\xb4\xb0\xe0\xb4\x82 "
                   "[Am]\xe0\xb4\xaf\xe0\xb5\x87\xe0\xb4\xb6\xe0\xb5\x81\n~sthothram yeshu",
                   "ml", "G");
  add_item(event_, {{"kind", "song"}, {"song_id", song_}});
  add_item(event_, {{"kind", "slide"}, {"body", "\xe0\xb4\xb9\xe0\xb4\xb2\xe0\xb5\x8d\xe0\xb4\xb2\xe0\xb5\x86"}, {"lang", "ml"}});
  EXPECT_EQ(text_of(true, true), golden("malayalam_chords.txt"));
  EXPECT_EQ(text_of(true, false), golden("malayalam_lyrics.txt"));
}

// An event without items gives just its heading, and a null date drops the date line instead of
// leaving an empty one.
TEST_F(RunSheetTextTest, SmallSheets) {
  EXPECT_EQ(text_of(true, true), "Sunday\n2024-05-12\n");
  exec("UPDATE events SET date=NULL");
  EXPECT_EQ(text_of(true, true), "Sunday\n");
  add_item(event_, {{"kind", "timer"}, {"timer_mode", "down"}, {"duration_secs", 300}});
  exec("UPDATE events SET date='2024-05-12'");
  // 300 seconds are shown as 5:00.
  EXPECT_EQ(text_of(false, false), "Sunday\n2024-05-12\n\n1. Timer: Countdown 5:00 (Countdown 5:00)\n");
  EXPECT_EQ(error("export_run_sheet_text", {{"eventId", 999}, {"includeLyrics", false}, {"includeChords", false}}),
            "Event not found");
  // A transposition must be an object from song ids to whole numbers: a fraction, a key that is
  // not a number and an array are each refused.
  for (Json bad : {Json{{"1", 1.5}}, Json{{"x", 1}}, Json::array()}) {
    EXPECT_NE(error("export_run_sheet_text",
                    {{"eventId", event_}, {"includeLyrics", false}, {"includeChords", false}, {"transposes", bad}}),
              "")
        << bad.dump();
  }
}

TEST_F(RunSheetTextTest, AFailingLibraryIsAnErrorNotAShorterText) {
  add_item(event_, {{"kind", "song"}, {"song_id", add_song("Here", "words")}});
  // The count is taken before anything is broken, so the check at the end sees one new log line
  // for each of the two failing exports.
  auto lines = error_line_count();
  break_table("events");
  // A database that cannot be read must not look like an event that does not exist.
  EXPECT_NE(error("export_run_sheet_text", {{"eventId", event_}, {"includeLyrics", true}, {"includeChords", false}}),
            "Event not found");
  heal();
  {
    // The block gives the songs database back before the export runs and needs it.
    auto songs = dbs_.songs_db.lock().value();
    ASSERT_TRUE(songs->exec("ALTER TABLE songs RENAME TO songs_gone"));
  }
  EXPECT_NE(error("export_run_sheet_text", {{"eventId", event_}, {"includeLyrics", true}, {"includeChords", false}}), "");
  EXPECT_EQ(error_line_count(), lines + 2);
}

TEST(ChordPlacement, ChordsStartOverTheirTextAndNeverTouch) {
  struct Case {
    std::string line, chords, words;
  };
  // A chord wider than its text pushes the words apart: Am7 fills columns 0 to 2, so G starts at
  // column 4 after a gap, and "love" moves from column 2 to 4 to stay beneath it. Chords without
  // words get spaces as their text. In the last case D stands at column 1, after one character,
  // not at 3, after its three bytes.
  std::vector<Case> cases = {
      {"[G]Amazing [D]grace", "G       D", "Amazing grace"},
      {"[Am7]I [G]love", "Am7 G", "I   love"},
      {"[C][G]", "C G", "  "},
      {"no chords", "", "no chords"},
      {"\xe0\xb4\xb8[D]\xe0\xb5\x8d\xe0\xb4\xa4", " D", "\xe0\xb4\xb8\xe0\xb5\x8d\xe0\xb4\xa4"},
  };
  for (const auto& c : cases) {
    lyrics::SlideLine line{lyrics::segments_text(lyrics::line_segments(c.line)), lyrics::line_segments(c.line)};
    auto [chords, words] = place_chords(line);
    EXPECT_EQ(chords, c.chords) << c.line;
    EXPECT_EQ(words, c.words) << c.line;
  }
}

class SaveTextFileTest : public testing::EventCommands {
 protected:
  // Registers the path the way the save dialog would, which is the condition for the save command
  // to write there.
  fs::path chosen(const std::string& name) {
    auto path = tmp_ / name;
    host_.save_paths.remember(path);
    return path;
  }
};

TEST_F(SaveTextFileTest, WritesOnlyWhereTheSaveDialogPointed) {
  // The upper-case extension is accepted as .txt, and a remembered path can be written more than
  // once.
  auto path = chosen("sheet.TXT");
  EXPECT_EQ(ok("save_text_file", {{"path", path.string()}, {"content", "one\n"}}), nullptr);
  EXPECT_EQ(read_file(path), "one\n");
  EXPECT_EQ(ok("save_text_file", {{"path", path.string()}, {"content", "two\n"}}), nullptr);
  EXPECT_EQ(read_file(path), "two\n");

  // Two of these paths were remembered but do not end in .txt; the others were not remembered at
  // all, whether absolute, relative or containing "..". They get the same message, and no file may
  // appear.
  for (const fs::path& refused : {tmp_ / "other.txt", chosen("sheet.txt.bak"), fs::path("relative.txt"),
                                  chosen("noext"), fs::path(tmp_ / "sub" / ".." / "elsewhere.txt")}) {
    EXPECT_EQ(error("save_text_file", {{"path", refused.string()}, {"content", "x"}}),
              "Choose a place to save a .txt file.")
        << refused;
    EXPECT_FALSE(fs::exists(refused)) << refused;
  }
}

TEST_F(SaveTextFileTest, AFailedWriteLeavesTheOldFileWhole) {
  auto path = chosen("sheet.txt");
  ASSERT_EQ(ok("save_text_file", {{"path", path.string()}, {"content", "old text\n"}}), nullptr);
  vl::testing::FaultFileSystem files;
  dbs_.files = &files;
  // One failure for each stage before the new text takes the old one's name. Each must reach the
  // caller, add one log line and leave the old text in place.
  for (auto op : {vl::testing::FaultFileSystem::Op::Write, vl::testing::FaultFileSystem::Op::Sync,
                  vl::testing::FaultFileSystem::Op::Rename}) {
    files.fail_next(op);
    auto lines = error_line_count();
    EXPECT_EQ(error("save_text_file", {{"path", path.string()}, {"content", std::string(100000, 'n')}}),
              vl::testing::FaultFileSystem::kInjected);
    EXPECT_EQ(error_line_count(), lines + 1);
    EXPECT_EQ(read_file(path), "old text\n");
    // Looks for the marker that temporary names carry, so a half-written copy left beside the
    // target fails the test.
    for (const auto& entry : fs::directory_iterator(tmp_.path())) {
      EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << "left " << entry.path();
    }
  }
  // `files` ends with this function while dbs_ lives on in the fixture, so the pointer must not
  // stay on it.
  dbs_.files = &real_file_system();
}

}  // namespace
}  // namespace vl::events
