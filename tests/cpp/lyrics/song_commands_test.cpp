/*
 * Drives the song commands by name with JSON arguments and checks the answer or the exact error
 * text, then often the stored rows as well. Each test counts on a library of its own, so row
 * counts and ids can be compared directly. Tests that read or change rows by SQL take the songs_db
 * lock in a short scope, because the commands wait for that same lock. Several tests compare
 * error_line_count before and after, since which failures write a log line is part of the expected
 * behaviour.
 */
#include "lyrics/song_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "core/json_text.h"
#include "lyrics/fts_query.h"
#include "lyrics/search_turns.h"
#include "lyrics/song_input.h"
#include "lyrics/song_search.h"
#include "song_fixtures.h"

namespace vl::lyrics {
namespace {

using vl::testing::error_line_count;
using testing::query_int;
using testing::query_text;
using Ids = std::vector<std::int64_t>;

class SongCommandsTest : public testing::SongCommands {};

TEST_F(SongCommandsTest, ComposeBody) {
  auto r = ok("compose_body", {{"stanzas", {{{"label", "Verse"}, {"lyrics", "a"}},
                                            {{"label", "Chorus"}, {"key", "c"}, {"lyrics", "b"}, {"translit", nullptr}},
                                            {{"label", "Verse"}, {"lyrics", "c"}}}}});
  // A label that occurs more than once is numbered in order, so the two verses become 1 and 2
  // while the single Chorus keeps its name. A key is written as "@c" in the header, a null
  // transliteration adds no line, and a blank line separates the stanzas.
  EXPECT_EQ(r, "#Verse 1\na\n\n#Chorus @c\nb\n\n#Verse 2\nc");
  // An empty list is a valid argument and gives an empty body; leaving the argument out is an
  // error.
  EXPECT_EQ(ok("compose_body", {{"stanzas", Json::array()}}), "");
  EXPECT_EQ(call("compose_body").error(),
            "invalid args `stanzas` for command `compose_body`: command compose_body missing required key stanzas");
  EXPECT_EQ(call("compose_body", {{"stanzas", {{{"label", "x"}}}}}).error(),
            "invalid args `stanzas` for command `compose_body`: missing field `lyrics`");
}

// A song of up to 256 KB of text is taken by every command that reads one; a
// longer one is refused with the message that names the limit, also when it
// comes as stanzas or as a title, and nothing is stored.
TEST_F(SongCommandsTest, SongsBeyondTheLimitAreRefused) {
  // The song that update_song aims at; its body must still be "la" after each refusal.
  auto id = create("Grace", "la");
  std::string at_limit;  // with the title "T", the song is exactly at the limit
  while (at_limit.size() + 3 < kMaxSongBytes) at_limit += "la\n";
  // The loop ends 1 to 3 bytes short of the limit, so this adds at most two letters and never
  // cuts. The last byte of the limit is left for the title.
  at_limit.resize(kMaxSongBytes - 1, 'a');
  // Three bytes more make this kMaxSongBytes + 2, so it is too long even for preview_slides, which
  // takes a body without a title.
  const std::string beyond = at_limit + "\nla";
  auto song = [](const std::string& body) { return Json{{"title", "T"}, {"lang", "en"}, {"body", body}}; };
  auto as_stanza = [](const std::string& lyrics) { return Json::array({{{"label", "Verse"}, {"lyrics", lyrics}}}); };
  struct Case {
    const char* command;
    std::function<Json(const std::string&)> args;
    bool takes_the_limit;  // stanzas gain a header line
  };
  const Case cases[] = {
      {"preview_slides", [](const std::string& b) { return Json{{"body", b}}; }, true},
      {"compose_body", [&](const std::string& b) { return Json{{"stanzas", as_stanza(b)}}; }, false},
      {"create_song", [&](const std::string& b) { return Json{{"song", song(b)}}; }, true},
      {"create_song",
       [&](const std::string& b) { return Json{{"song", {{"title", "T"}, {"lang", "en"}, {"stanzas", as_stanza(b)}}}}; },
       false},
      {"create_song", [](const std::string& b) { return Json{{"song", {{"title", b}, {"lang", "en"}, {"body", "T"}}}}; },
       true},
      {"update_song", [&](const std::string& b) { return Json{{"id", id}, {"song", song(b)}}; }, true},
  };
  for (const auto& c : cases) {
    // Counted again for each case, because a create_song case that takes the limit adds a row.
    const auto stored = query_int(*dbs_.songs_db.lock().value(), "SELECT count(*) FROM songs");
    auto refused = call(c.command, c.args(beyond));
    ASSERT_FALSE(refused) << c.command;
    EXPECT_EQ(refused.error(), "The song is too long: a song holds at most 256 KB of text.") << c.command;
    EXPECT_EQ(query_int(*dbs_.songs_db.lock().value(), "SELECT count(*) FROM songs"), stored) << c.command;
    EXPECT_EQ(ok("get_song", {{"id", id}})["body"], "la") << c.command;
    // This must stay at the end of the loop and update_song at the end of the table: once that
    // update is taken, the stored body is no longer the "la" that the line above expects.
    if (c.takes_the_limit) EXPECT_TRUE(call(c.command, c.args(at_limit))) << c.command;
  }
}

TEST_F(SongCommandsTest, CreateSearchUpdateDelete) {
  int errors = error_line_count();
  auto id = create("Morning Light", "#Verse 1\n[G]Sun comes [D]over the hill\n~ translit words");
  EXPECT_GT(id, 0);
  EXPECT_EQ(search_ids("morning"), Ids{id});
  // A prefix of "hill" is enough, and the chord inside the line does not get in the way.
  EXPECT_EQ(search_ids("hil"), Ids{id});
  EXPECT_EQ(search_ids("TRANSLIT"), Ids{id});
  EXPECT_TRUE(search_ids("Verse").empty());  // labels are not indexed
  EXPECT_TRUE(search_ids("G").empty());      // nor chords
  EXPECT_EQ(ok("song_languages"), OJson::parse(R"(["en"])"));

  auto twin = create("Morning Light", "other words", "ml");
  // Titles need not be unique; a second song of the same name gets its own id.
  EXPECT_NE(twin, id);
  EXPECT_EQ(ok("song_languages"), OJson::parse(R"(["en","ml"])"));

  EXPECT_EQ(ok("update_song", {{"id", id}, {"song", {{"title", "Evening"}, {"lang", "en"}, {"body", "new lines"},
                                                      {"author", "Someone"}, {"key", "G"}}}}),
            nullptr);
  // An update has to remove the old words from the index as well as add the new ones.
  EXPECT_TRUE(search_ids("hill").empty());
  EXPECT_EQ(search_ids("lines"), Ids{id});
  auto song = ok("get_song", {{"id", id}});
  EXPECT_EQ(song["author"], "Someone");
  EXPECT_EQ(song["key"], "G");
  // null clears author and key
  ok("update_song", {{"id", id}, {"song", {{"title", "Evening"}, {"lang", "en"}, {"body", "new lines"},
                                           {"author", nullptr}, {"key", nullptr}}}});
  song = ok("get_song", {{"id", id}});
  EXPECT_EQ(song["author"], nullptr);
  EXPECT_EQ(song["key"], nullptr);

  EXPECT_EQ(ok("delete_song", {{"id", id}}), nullptr);
  EXPECT_TRUE(search_ids("lines").empty());
  // Deleting an id that does not exist counts as success, unlike updating one.
  EXPECT_EQ(ok("delete_song", {{"id", 999}}), nullptr);
  EXPECT_EQ(error_line_count(), errors);
}

TEST_F(SongCommandsTest, UpdateCountsUnchangedValuesAndRefusesUnknownIds) {
  auto id = create("T", "x");
  {
    auto db = dbs_.songs_db.lock().value();
    // A time far in the past shows the change at once; two real updates within the same second
    // could carry equal time stamps.
    ASSERT_TRUE(db->exec("UPDATE songs SET updated_at='2000-01-01 00:00:00'"));
  }
  // The values equal the stored ones, yet the update must count the song as found and move
  // updated_at, instead of answering "Song not found".
  EXPECT_EQ(ok("update_song", {{"id", id}, {"song", {{"title", "T"}, {"lang", "en"}, {"body", "x"}}}}), nullptr);
  {
    auto db = dbs_.songs_db.lock().value();
    EXPECT_NE(query_text(*db, "SELECT updated_at FROM songs"), "2000-01-01 00:00:00");
  }
  auto r = call("update_song", {{"id", id + 100}, {"song", {{"title", "T"}, {"lang", "en"}, {"body", "x"}}}});
  EXPECT_EQ(r.error(), "Song not found");
}

// Both commands must give the same message for the same bad song, and neither may touch the table.
TEST_F(SongCommandsTest, ValidationMessagesWriteNothing) {
  struct Case { Json song; std::string error; };
  // The first row lacks lyrics too but gets the title message, so the title is checked first. In
  // the third row the empty stanzas win over the filled body, which leaves the song without
  // lyrics.
  const Case cases[] = {
      {{{"title", "  "}, {"lang", "en"}}, "Title is required"},
      {{{"title", "T"}, {"lang", "en"}, {"body", " \n"}}, "Lyrics are required"},
      {{{"title", "T"}, {"lang", "en"}, {"body", "x"}, {"stanzas", Json::array()}}, "Lyrics are required"},
      {{{"title", "T"}, {"lang", "pt_BR"}, {"body", "x"}}, "Choose a language"},
  };
  auto id = create("Keep", "kept");
  int errors = error_line_count();
  for (const auto& c : cases) {
    EXPECT_EQ(call("create_song", {{"song", c.song}}).error(), c.error);
    EXPECT_EQ(call("update_song", {{"id", id}, {"song", c.song}}).error(), c.error);
  }
  // Messages meant for the person typing are answers, not failures, and write no log line.
  EXPECT_EQ(error_line_count(), errors);
  auto db = dbs_.songs_db.lock().value();
  EXPECT_EQ(query_int(*db, "SELECT count(*) FROM songs"), 1);
  EXPECT_EQ(query_text(*db, "SELECT title FROM songs"), "Keep");
}

TEST_F(SongCommandsTest, ArgumentErrors) {
  struct Case { std::string name; Json args; std::string error; };
  // Texts are compared in full. A value of the wrong JSON type is an "invalid type", while one of
  // the right type that does not fit is an "invalid value": -1 is an integer but no u32, and 0 and
  // 10001 lie just outside the range of the limit. An error inside a song names the field after
  // the argument.
  const Case cases[] = {
      {"delete_song", Json::object(),
       "invalid args `id` for command `delete_song`: command delete_song missing required key id"},
      {"delete_song", {{"id", "3"}},
       "invalid args `id` for command `delete_song`: invalid type: string \"3\", expected i64"},
      {"get_song", {{"id", 1.5}}, "invalid args `id` for command `get_song`: invalid type: floating point `1.5`, expected i64"},
      {"get_song", {{"id", 1}, {"maxLines", -1}},
       "invalid args `maxLines` for command `get_song`: invalid value: integer `-1`, expected u32"},
      {"get_song", {{"id", 1}, {"transpose", true}},
       "invalid args `transpose` for command `get_song`: invalid type: boolean `true`, expected i32"},
      {"search_songs", {{"lang", "en"}},
       "invalid args `query` for command `search_songs`: command search_songs missing required key query"},
      {"search_songs", {{"query", "a"}, {"lang", 5}},
       "invalid args `lang` for command `search_songs`: invalid type: integer `5`, expected a string"},
      {"search_songs", {{"query", "a"}, {"limit", 0}},
       "invalid args `limit` for command `search_songs`: invalid value: integer `0`, expected 1 to 10000"},
      {"search_songs", {{"query", "a"}, {"limit", 10001}},
       "invalid args `limit` for command `search_songs`: invalid value: integer `10001`, expected 1 to 10000"},
      {"search_songs", {{"query", "a"}, {"limit", 2.5}},
       "invalid args `limit` for command `search_songs`: invalid type: floating point `2.5`, expected i64"},
      {"create_song", {{"song", {{"lang", "en"}}}},
       "invalid args `song` for command `create_song`: missing field `title`"},
      {"create_song", {{"song", {{"title", "T"}, {"lang", "en"}, {"body", nullptr}}}},
       "invalid args `song` for command `create_song`: body: invalid type: null, expected a string"},
      {"update_song", {{"song", {{"title", "T"}, {"lang", "en"}}}},
       "invalid args `id` for command `update_song`: command update_song missing required key id"},
      {"preview_slides", Json::object(),
       "invalid args `body` for command `preview_slides`: command preview_slides missing required key body"},
  };
  for (const auto& c : cases) {
    auto r = call(c.name, c.args);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error(), c.error);
  }
}

TEST_F(SongCommandsTest, SearchListsRanksAndFilters) {
  auto in_lyrics = create("Beta", "a song about grace and more");
  auto in_title = create("Grace", "a song about mercy and more");
  auto ml = create("Alpha", "graceful ml words", "ml");
  // Empty queries list by title, filtered by language.
  EXPECT_EQ(search_ids(""), (Ids{ml, in_lyrics, in_title}));
  // White space alone counts as an empty query, and the rest is listed by title: Beta before
  // Grace.
  EXPECT_EQ(search_ids(" \t\n", "en"), (Ids{in_lyrics, in_title}));
  // An empty language filters nothing.
  EXPECT_EQ(search_ids("", ""), (Ids{ml, in_lyrics, in_title}));
  // A title match outranks the same word in the lyrics.
  EXPECT_EQ(search_ids("grace", "en"), (Ids{in_title, in_lyrics}));
  EXPECT_EQ(search_ids("  grace  ").size(), 3u);  // prefix: graceful too
  EXPECT_EQ(search_ids("GRACE", "ml"), Ids{ml});
  EXPECT_TRUE(search_ids("grace", "EN").empty());  // lang is used exactly as sent
  // The words of a query may match in different columns: the song titled "Grace" has "song" only
  // in its lyrics.
  EXPECT_EQ(search_ids("song gr", "en"), (Ids{in_title, in_lyrics}));
  EXPECT_TRUE(search_ids("songs gr").empty());  // only the last word is a prefix
  // Typed syntax is searched as words.
  EXPECT_TRUE(search_ids("grace OR mercy").empty());
  // Quotes in the typed text are not passed on as query syntax.
  EXPECT_EQ(search_ids("\"mercy\"", "en"), Ids{in_title});
  EXPECT_EQ(search_ids("(mercy) AND", "en"), Ids{in_title});  // "AND" is a prefix of "and"
  EXPECT_EQ(search_ids("about (mercy)", "en"), Ids{in_title});
  // NEAR is looked for as a plain word, which no song has, so the answer is empty. Read as an FTS
  // operator, the unclosed bracket would be a syntax error.
  EXPECT_EQ(search_ids("NEAR(grace", "en").size(), 0u);
  // Decomposed input finds NFC text.
  auto cafe = create("Caf\u00e9", "x");
  // The query holds an "e" followed by a combining accent, the title a single composed letter;
  // they match only if the query is normalised first.
  EXPECT_EQ(search_ids("cafe\u0301"), Ids{cafe});
  auto hit = ok("search_songs", {{"query", "alpha"}});
  // The full dump fixes the order of the keys and shows that a hit carries nothing beyond these
  // three.
  EXPECT_EQ(hit.dump(), R"([{"id":)" + std::to_string(ml) + R"(,"title":"Alpha","lang":"ml"}])");
}

// A limit answers the first hits of the whole answer, in its order, ties too.
TEST_F(SongCommandsTest, ALimitAnswersTheFirstHitsOfTheWholeAnswer) {
  // Titles repeat after seven songs and lyrics take just two forms, so many hits tie in title or
  // in rank. Without a fixed order among ties, a limited search could pick other songs than the
  // full one.
  for (int i = 0; i < 30; ++i) create("Song " + std::to_string(i % 7), i % 3 ? "grace and mercy" : "grace");
  for (const char* query : {"", "gr", "grace mer", "nowhere"}) {
    auto all = ok("search_songs", {{"query", query}});
    // 29 cuts one song off the list of 30, and 10000 is the highest limit accepted, far more than
    // there are hits.
    for (int limit : {1, 5, 29, 10000}) {
      auto first = ok("search_songs", {{"query", query}, {"limit", limit}, {"caller", "songs"}});
      auto want = decltype(all)::array();
      // A limit beyond the number of hits gives the whole answer, so the expected list stops at
      // whichever ends first.
      for (std::size_t i = 0; i < all.size() && i < static_cast<std::size_t>(limit); ++i) want.push_back(all[i]);
      EXPECT_EQ(first, want) << query << " " << limit;
    }
  }
}

// The answer goes out as text written row by row: the JSON of the rows
// search_songs gives, whatever their titles hold.
TEST_F(SongCommandsTest, TheAnswerTextIsTheJsonOfItsRows) {
  // Quotes and backslashes must be escaped in JSON, and the last title mixes a three-byte script
  // with a four-byte character. The shared lyrics word makes one query find them all.
  for (const char* title : {"Quote \" and \\ backslash", "Slash </script> zeta", "\u0d2e\u0d32 \U0001F600 zeta"})
    create(title, "zeta");
  auto broken = create("Broken", "zeta");
  {
    // An older file may hold a title that is not UTF-8.
    auto db = dbs_.songs_db.lock().value();
    // The bytes ff and c0 af cannot occur in UTF-8. Casting a blob stores them as they are.
    ASSERT_TRUE(db->exec("UPDATE songs SET title=CAST(x'7a657461ff20c0af' AS TEXT) WHERE id=" + std::to_string(broken)));
  }
  for (const char* query : {"zeta", "", "nowhere"}) {
    // The command body is run directly here, so the test sees the answer in the form in which it
    // leaves the command.
    CommandCall c(Invocation{"search_songs", "main", {{"query", query}}, std::nullopt, {}}, &dbs_, &host_);
    auto answer = run_command(registry_.find("search_songs")->body, c);
    ASSERT_TRUE(answer) << answer.error();
    ASSERT_TRUE(is_json_text_value(*answer));
    OJson rows = OJson::array();
    auto hits = search_songs(*dbs_.songs_db.lock().value(), query, "");
    ASSERT_TRUE(hits);
    for (const auto& h : *hits) rows.push_back({{"id", h.id}, {"title", h.title}, {"lang", h.lang}});
    // The string_view makes this a comparison of characters; two const char pointers would be
    // compared by address.
    EXPECT_EQ(rows.size(), std::string_view(query) == "nowhere" ? 0u : 4u);
    // Comparing text instead of parsed values also fixes the key order, the escaping and what
    // becomes of the invalid bytes.
    EXPECT_EQ(json_text(*answer), json_text(rows)) << query;
  }
}

// Typed text never fails a search: a NUL or another control character separates
// words inside the phrase, as the tokenizer does, and writes no ERROR line.
TEST_F(SongCommandsTest, ControlCharactersInTheQuery) {
  using namespace std::string_literals;
  auto id = create("Grace xylophone", "x");
  int errors = error_line_count();
  // The s suffix keeps what follows the NUL, where a plain literal would end at it. In the next
  // query the hex escape stops before "xy" because x is no hex digit.
  EXPECT_EQ(search_ids("grace\0xy"s), Ids{id});
  EXPECT_EQ(search_ids("grace\x01xy"s), Ids{id});
  // A query of nothing but a NUL finds no songs, whereas an empty or blank query lists them.
  EXPECT_TRUE(search_ids("\0"s).empty());
  EXPECT_EQ(search_ids("\0 grace"s), Ids{id});  // a word of no letters asks for nothing
  EXPECT_EQ(error_line_count(), errors);
}

// A pasted text of any size is searched by its first words.
TEST_F(SongCommandsTest, HugeQueriesAreSearchedByTheirFirstWords) {
  auto id = create("Amazing grace", "how sweet the sound");
  std::string pasted = "amazing grace ";
  for (int i = 0; i < 300000; ++i) pasted += "nowhere" + std::to_string(i) + " ";
  // The numbered words that follow "amazing grace" already fall within the bound, and no song
  // holds them.
  EXPECT_TRUE(search_ids(pasted).empty());
  std::string beyond;
  // Together with "gr" this makes exactly kMaxQueryWords words. The hit shows that "gr" is taken
  // as the last word, and so as a prefix, and that the two words after it are ignored.
  for (std::size_t i = 1; i < kMaxQueryWords; ++i) beyond += "amazing ";
  beyond += "gr nowhere nowhere";
  EXPECT_EQ(search_ids(beyond), Ids{id});  // the words past the bound are not read
}

// Only its own caller's newer search stops a search: one still waiting for the
// library when the same view of the same window asks again answers "Search
// cancelled", without a log line. Another view's search, the same view in
// another window and a search that names no view all answer.
TEST_F(SongCommandsTest, OnlyTheSameCallersNewerSearchStopsOne) {
  auto id = create("Grace", "x");
  int errors = error_line_count();
  SearchTurns& turns = song_search_turns();
  // The turn counter may already stand above zero, so the waits below count from this value.
  const auto before = turns.taken();
  struct Search {
    std::string label;
    Json args;
    bool stopped;
    // Starts as a failure, so a search that never stored an answer cannot pass for a successful
    // one.
    Result<OJson> answer = fail("");
  };
  // The rows start in this order. The last one has the same window label and the same caller as
  // the first and comes later, so the first alone is stopped; a missing or empty caller supersedes
  // nothing.
  std::vector<Search> searches = {
      {"main", {{"query", "gr"}, {"caller", "songs"}}, true},
      {"main", {{"query", "gr"}, {"caller", "song-picker-1"}}, false},
      {"main", {{"query", "gr"}}, false},
      {"main", {{"query", "gr"}, {"caller", ""}}, false},
      {"out-0", {{"query", "gr"}, {"caller", "songs"}}, false},
      {"main", {{"query", "grace"}}, false},
      {"main", {{"query", "grace"}, {"caller", "songs"}}, false},
  };
  std::vector<std::thread> threads;
  {
    // Holding the library makes the searches wait until all of them have started. Without it the
    // first could answer before its newer rival arrives.
    auto held = dbs_.songs_db.lock().value();
    for (std::size_t i = 0; i < searches.size(); ++i) {
      // The index is captured by value because the loop moves on while the thread runs. The vector
      // no longer grows, and each thread writes its own element, so the answers need no lock; they
      // are read only after the joins.
      threads.emplace_back([&, i] {
        CommandCall c(Invocation{"search_songs", searches[i].label, searches[i].args, std::nullopt, {}}, &dbs_, &host_);
        searches[i].answer = run_command(registry_.find("search_songs")->body, c);
      });
      while (turns.taken() < before + i + 1) std::this_thread::yield();
    }
  }
  // The joins must come after the scope that holds the lock, since the waiting searches cannot
  // finish before it is released.
  for (auto& t : threads) t.join();
  for (const auto& s : searches) {
    SCOPED_TRACE(s.label + " " + s.args.dump());
    if (s.stopped) {
      ASSERT_FALSE(s.answer);
      EXPECT_EQ(s.answer.error(), "Search cancelled");
    } else {
      ASSERT_TRUE(s.answer) << s.answer.error();
      EXPECT_EQ(OJson::parse(json_text(*s.answer))[0]["id"], id);
    }
  }
  EXPECT_EQ(error_line_count(), errors);
  EXPECT_EQ(turns.callers(), 0u) << "every caller gave its place up";
}

// Calls arrive in order but may start in any order on the pool: one that came
// before its caller's newer search, but starts after it, is already superseded
// and never stops the newer one.
TEST_F(SongCommandsTest, ASearchThatStartsLateDoesNotStopItsCallersNewerOne) {
  auto id = create("Grace", "x");
  // The order number stands for the arrival of a call, which lets the test start the calls in the
  // opposite order.
  auto search = [&](std::uint64_t order) {
    Invocation inv{"search_songs", "main", {{"query", "grace"}, {"caller", "songs"}}, std::nullopt, {}};
    inv.order = order;
    CommandCall c(std::move(inv), &dbs_, &host_);
    return run_command(registry_.find("search_songs")->body, c);
  };
  SearchTurns& turns = song_search_turns();
  const auto before = turns.taken();
  Result<OJson> newer = fail("");
  std::thread first;
  {
    auto held = dbs_.songs_db.lock().value();
    // The newer call, number 8, starts first and waits for the held library; its turn must be
    // taken before number 7 starts.
    first = std::thread([&] { newer = search(8); });
    while (turns.taken() < before + 1) std::this_thread::yield();
    // This runs on the thread that holds the library, so it can only return if a superseded search
    // gives up without waiting for the lock.
    auto older = search(7);
    ASSERT_FALSE(older);
    EXPECT_EQ(older.error(), "Search cancelled");
  }
  // Number 8 gets the library once the scope has closed, and must still answer in full although 7
  // started after it.
  first.join();
  ASSERT_TRUE(newer) << newer.error();
  EXPECT_EQ(OJson::parse(json_text(*newer))[0]["id"], id);
}

TEST_F(SongCommandsTest, SongLanguagesOfAnEmptyLibrary) { EXPECT_EQ(ok("song_languages"), OJson::array()); }

TEST_F(SongCommandsTest, GetSongTransposesAndSplits) {
  auto id = create("Hill Song", "#Verse 1\n[C]one [G]two\n[F]three\n[C]four\n[Am]five\n\n#Chorus\n[Dm]la");
  {
    auto db = dbs_.songs_db.lock().value();
    // The song was created without a key, so one is written by SQL to be transposed.
    ASSERT_TRUE(db->exec("UPDATE songs SET key='Gm'"));
  }
  // The verse has four lines and the chorus one, so a limit of 2 gives two parts and one whole
  // slide. Every chord moves up two semitones, and the stored key Gm becomes Am.
  auto song = ok("get_song", {{"id", id}, {"maxLines", 2}, {"transpose", 2}});
  EXPECT_EQ(song["key"], "Am");
  EXPECT_EQ(song["original_key"], "Gm");
  // Thirteen characters cover the header line with its line break and the first "[C]o".
  EXPECT_EQ(song["body"].get<std::string>().substr(0, 13), "#Verse 1\n[C]o");  // stored body, not transposed
  ASSERT_EQ(song["slides"].size(), 3u);
  EXPECT_EQ(song["slides"][0]["label"], "Verse 1");
  EXPECT_EQ(song["slides"][0]["key"], "1");
  EXPECT_EQ(song["slides"][0]["raw"], "[D]one [A]two\n[G]three");
  EXPECT_EQ(song["slides"][1]["label"], "Verse 1 (2)");
  EXPECT_EQ(song["slides"][1]["key"], nullptr);
  EXPECT_EQ(song["slides"][1]["raw"], "[D]four\n[Bm]five");
  EXPECT_EQ(song["slides"][2]["label"], "Chorus");
  EXPECT_EQ(song["slides"][2]["lines"][0]["segments"][0]["chord"], "Em");

  // The key order of the song and of its slides is fixed and every key is written.
  std::vector<std::string> keys;
  for (auto it = song.begin(); it != song.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "title", "lang", "body", "author", "key", "original_key", "slides"}));
  keys.clear();
  for (auto it = song["slides"][0].begin(); it != song["slides"][0].end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"label", "key", "custom_key", "raw", "text", "lines", "translit"}));

  // Null, zero and whole octaves must leave the chords exactly as written, so a shift is taken
  // modulo 12 and negative ones count too.
  for (Json shift : {Json(nullptr), Json(0), Json(12), Json(-12), Json(24)}) {
    auto plain = ok("get_song", {{"id", id}, {"transpose", shift}, {"maxLines", nullptr}});
    EXPECT_EQ(plain["key"], plain["original_key"]) << shift;
    EXPECT_EQ(plain["slides"].size(), 2u);
    EXPECT_EQ(plain["slides"][0]["raw"], "[C]one [G]two\n[F]three\n[C]four\n[Am]five");
  }
  EXPECT_EQ(ok("get_song", {{"id", id}, {"maxLines", 0}})["slides"].size(), 2u);
  // A limit equal to the length of the verse does not split it, and 0 in the call above means no
  // limit.
  EXPECT_EQ(ok("get_song", {{"id", id}, {"maxLines", 4}})["slides"].size(), 2u);
}

TEST_F(SongCommandsTest, KeysThatAreNoChordStay) {
  auto id = create("K", "[C]x");
  // Neither value reads as a chord, so there is nothing to transpose. The key comes back
  // unchanged, and the empty one stays an empty string and does not become null.
  for (std::string key : {"G major", ""}) {
    {
      auto db = dbs_.songs_db.lock().value();
      auto st = db->prepare("UPDATE songs SET key=?").value();
      st.bind(1, key);
      ASSERT_TRUE(st.run());
    }
    auto song = ok("get_song", {{"id", id}, {"transpose", 3}});
    EXPECT_EQ(song["key"], key);
    EXPECT_EQ(song["original_key"], key);
  }
}

TEST_F(SongCommandsTest, UnknownSongIsALoggedDatabaseError) {
  int errors = error_line_count();
  auto r = call("get_song", {{"id", 12345}});
  ASSERT_FALSE(r);
  // This is the text of the database itself, where update_song answers "Song not found" for an
  // unknown id.
  EXPECT_EQ(r.error(), "Query returned no rows");
  EXPECT_EQ(error_line_count(), errors + 1);
}

TEST_F(SongCommandsTest, PreviewSlides) {
  EXPECT_EQ(ok("preview_slides", {{"body", ""}}), OJson::array());
  // The accent is typed as a separate combining character and comes back composed, in raw as well
  // as in text, and the key is lower-cased.
  auto slides = ok("preview_slides", {{"body", "#Chorus @X\nCafe\u0301 [G]time\n~ tl"}});
  EXPECT_EQ(slides.dump(),
            R"([{"label":"Chorus","key":"x","custom_key":"x","raw":"Café [G]time","text":"Café time",)"
            R"("lines":[{"text":"Café time","segments":[{"chord":null,"text":"Café "},{"chord":"G","text":"time"}]}],)"
            R"("translit":"tl"}])");
}

TEST_F(SongCommandsTest, DeleteRemovesBookNumbersAndIdsAreNotReused) {
  auto a = create("A", "x");
  auto b = create("B", "y");
  {
    auto db = dbs_.songs_db.lock().value();
    // The numbers are added by SQL, one for each song, to show that a delete removes only the row
    // of its own song.
    auto st = db->prepare("INSERT INTO book_numbers (song_id, book, number) VALUES (?, 'hymnal', 1), (?, 'hymnal', 2)").value();
    st.bind_all(a, b);
    ASSERT_TRUE(st.run());
  }
  ok("delete_song", {{"id", b}});
  {
    auto db = dbs_.songs_db.lock().value();
    EXPECT_EQ(query_int(*db, "SELECT count(*) FROM book_numbers"), 1);
    EXPECT_EQ(query_int(*db, "SELECT song_id FROM book_numbers"), a);
  }
  // The newest song was deleted; a run-sheet item may still name its id.
  auto c = create("C", "z");
  // SQLite by default gives a new row the highest existing id plus one, which after this delete
  // would be the id of B again.
  EXPECT_GT(c, b);
}

TEST_F(SongCommandsTest, DatabaseFailures) {
  auto id = create("A", "x");
  {
    auto db = dbs_.songs_db.lock().value();
    // The triggers make the database itself fail, and the text given to RAISE becomes the error
    // message that the commands answer.
    ASSERT_TRUE(db->exec("CREATE TRIGGER no_delete BEFORE DELETE ON songs BEGIN SELECT RAISE(ABORT, 'kept'); END;"
                         "CREATE TRIGGER no_insert BEFORE INSERT ON songs BEGIN SELECT RAISE(ABORT, 'full'); END;"));
    ASSERT_TRUE(db->exec("INSERT INTO book_numbers (song_id) VALUES (" + std::to_string(id) + ")"));
  }
  int errors = error_line_count();
  // delete_song rolls back both deletes and logs the failure.
  EXPECT_EQ(call("delete_song", {{"id", id}}).error(), "kept");
  EXPECT_EQ(error_line_count(), errors + 1);
  {
    auto db = dbs_.songs_db.lock().value();
    // ABORT undoes just the statement that failed, so a book number deleted earlier in the same
    // transaction returns only if the whole transaction is rolled back.
    EXPECT_EQ(query_int(*db, "SELECT count(*) FROM book_numbers"), 1);
  }
  // create_song answers the database text without a log line.
  EXPECT_EQ(call("create_song", {{"song", {{"title", "T"}, {"lang", "en"}, {"body", "x"}}}}).error(), "full");
  EXPECT_EQ(error_line_count(), errors + 1);
}

TEST_F(SongCommandsTest, PoisonedLockIsLoggedAndAnswered) {
  // Marks the lock as if a task had failed while holding it, so each command that takes it must
  // answer with an error.
  dbs_.songs_db.mark_poisoned();
  int errors = error_line_count();
  const Json song = {{"title", "T"}, {"lang", "en"}, {"body", "x"}};
  for (const char* name : {"search_songs", "song_languages", "create_song", "update_song", "delete_song", "get_song"}) {
    // One set of arguments serves all six commands, because a command ignores the names it does
    // not read.
    auto r = call(name, {{"id", 1}, {"query", "x"}, {"song", song}});
    EXPECT_EQ(r.error(), "poisoned lock: another task failed inside") << name;
  }
  // One line for each of the six, including create_song, which does not log an error from the
  // database itself.
  EXPECT_EQ(error_line_count(), errors + 6);
  // preview_slides and compose_body take no lock.
  EXPECT_TRUE(call("preview_slides", {{"body", "x"}}));
}

}  // namespace
}  // namespace vl::lyrics
