// A new user's first steps with the seed library that the build makes.
#include <gtest/gtest.h>

#include <set>

#include "lyrics/lyric_parser.h"
#include "song_fixtures.h"

namespace vl::lyrics {
namespace {

// Runs the song commands over the built library. A skip in SetUp keeps the test body from running,
// so a build without the library, or one whose file is absent, reports skipped tests instead of
// failures.
class SeedLibrary : public testing::SongCommands {
 protected:
  void SetUp() override {
#ifndef VL_SEED_SONGS_DB
    GTEST_SKIP() << "built without the seed library";
#else
    if (!std::filesystem::exists(VL_SEED_SONGS_DB)) GTEST_SKIP() << "no seed library at " << VL_SEED_SONGS_DB;
    vl::testing::shared_log_folder();
    seed_ = VL_SEED_SONGS_DB;
    open_library();
    register_song_commands(registry_);
#endif
  }
};

// An empty query lists the songs, and each is then read in full. Each song needs slides, a label
// on each slide and at least one chord somewhere; a transliteration and a custom key need to occur
// just once in the whole library.
TEST_F(SeedLibrary, EverySongParsesWithLabelsAndChords) {
  auto all = ok("search_songs", {{"query", ""}});
  ASSERT_GE(all.size(), 7u);
  std::set<std::string> langs;
  bool some_translit = false, some_custom_key = false;
  for (const auto& hit : all) {
    langs.insert(hit["lang"].get<std::string>());
    auto song = ok("get_song", {{"id", hit["id"]}});
    ASSERT_FALSE(song["slides"].empty()) << hit["title"];
    bool chords = false;
    for (const auto& s : song["slides"]) {
      EXPECT_FALSE(s["label"].is_null()) << hit["title"];
      some_translit = some_translit || !s["translit"].is_null();
      some_custom_key = some_custom_key || !s["custom_key"].is_null();
      for (const auto& l : s["lines"])
        for (const auto& g : l["segments"]) chords = chords || !g["chord"].is_null();
    }
    EXPECT_TRUE(chords) << hit["title"];
  }
  // The set ignores the order of the hits, while the list from song_languages further down must
  // come in exactly this order.
  EXPECT_EQ(langs, (std::set<std::string>{"en", "ml", "ta"}));
  EXPECT_TRUE(some_translit);
  EXPECT_TRUE(some_custom_key);
  EXPECT_EQ(ok("song_languages"), OJson::parse(R"(["en","ml","ta"])"));
}

// The steps depend on each other: the first search supplies the id that is read, and the id from
// create_song is carried through update and delete.
TEST_F(SeedLibrary, NewUserWalkThrough) {
  // Search by a word of the lyrics, in each language.
  auto hits = ok("search_songs", {{"query", "harbour"}});
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0]["title"], "Lanterns on the Water");
  EXPECT_EQ(ok("search_songs", {{"query", "\u0d38\u0d4d\u0d24\u0d41\u0d24\u0d3f"}, {"lang", "ml"}}).size(), 1u);
  EXPECT_EQ(ok("search_songs", {{"query", "\u0b85\u0bae\u0bc8\u0ba4\u0bbf"}}).size(), 1u);
  EXPECT_EQ(ok("search_songs", {{"query", "velich"}}).size(), 1u);  // hand-written transliteration

  // Read it as slides, transposed +2 and split at 2 lines.
  auto song = ok("get_song", {{"id", hits[0]["id"]}, {"maxLines", 2}, {"transpose", 2}});
  EXPECT_EQ(song["original_key"], "D");
  EXPECT_EQ(song["key"], "E");
  for (const auto& s : song["slides"]) EXPECT_LE(s["lines"].size(), 2u);
  EXPECT_EQ(song["slides"][0]["label"], "Intro");
  // Two semitones up turn D, A/C#, Bm and G into these chords, so the bass note after a slash
  // moves along with its chord.
  EXPECT_EQ(song["slides"][0]["raw"], "[E] [B/D#] [C#m] [A]");
  EXPECT_EQ(song["slides"][1]["label"], "Verse 1");
  // Verse 1 has more than two lines, so the limit cuts it and its second part gets a number.
  EXPECT_EQ(song["slides"][2]["label"], "Verse 1 (2)");

  // Preview a typed body, create it, change it, delete it.
  auto preview = ok("preview_slides", {{"body", "#Chorus\n[G]New [C]song\n\nsecond"}});
  ASSERT_EQ(preview.size(), 2u);
  EXPECT_EQ(preview[0]["label"], "Chorus");
  // The second block has no header, and the one above it has already been used.
  EXPECT_EQ(preview[1]["label"], nullptr);
  auto id = ok("create_song", {{"song", {{"title", "My Song"}, {"lang", "en"}, {"body", "[G]New [C]song"}}}});
  // The last word of a query matches as a prefix, so "so" finds "Song".
  EXPECT_EQ(ok("search_songs", {{"query", "my so"}})[0]["id"], id);
  ok("update_song", {{"id", id}, {"song", {{"title", "My Song"}, {"lang", "en"}, {"body", "changed words"}}}});
  EXPECT_EQ(ok("search_songs", {{"query", "changed"}})[0]["id"], id);
  ok("delete_song", {{"id", id}});
  // Deleting must also take the words out of the search index, or this query would still find
  // them.
  EXPECT_TRUE(ok("search_songs", {{"query", "changed"}}).empty());
}

}  // namespace
}  // namespace vl::lyrics
