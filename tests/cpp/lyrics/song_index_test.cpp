// The song search answers exactly what the ranked statement over songs_fts
// answers, row for row, on a generated library (Zipf-distributed words, Latin,
// Malayalam and Tamil, words the tokenizer cuts in two, songs that tie), for
// queries of every kind, and stays so after every kind of write: the commands,
// plain SQL on the connection, another connection, and a writer killed in the
// middle of a transaction.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <set>
#include <thread>

#include "core/text.h"
#include "lyrics/chars.h"
#include "lyrics/fts_query.h"
#include "lyrics/song_index.h"
#include "lyrics/song_input.h"
#include "lyrics/song_search.h"
#include "lyrics/stops_on_request.h"
#include "song_fixtures.h"

namespace vl::lyrics {
namespace {

using testing::OldSong;
using Hits = std::vector<SongHit>;

// The statements of the song search, run as they are.
Hits by_statement(sqlite::Connection& db, std::string_view query, std::string_view lang) {
  auto match = fts_query(text::trim_view(query));
  auto st = match ? db.prepare(
                        "SELECT s.id, s.title, s.lang FROM songs_fts f JOIN songs s ON s.id=f.rowid "
                        "WHERE songs_fts MATCH ?1 AND (?2='' OR s.lang=?2) ORDER BY bm25(songs_fts, 5.0, 1.0) "
                        "LIMIT ?3")
                        .value()
                  : db.prepare("SELECT id, title, lang FROM songs WHERE (?2='' OR lang=?2) ORDER BY title LIMIT ?3")
                        .value();
  if (match) st.bind(1, *match);
  st.bind(2, lang).bind(3, kMaxSongHits);
  Hits out;
  while (st.step().value()) out.push_back({st.get_int(0), st.get_text(1), st.get_text(2)});
  return out;
}

// Words of three scripts, and words the tokenizer reads as several tokens or as
// none, ordered so that every kind has frequent and rare members.
std::vector<std::string> vocabulary(std::mt19937& rng) {
  std::vector<std::string> words;
  const char* syll[] = {"ka", "lo", "mi", "ra", "te", "su", "no", "vi", "da", "pe", "ri", "an", "el", "or", "un"};
  for (int i = 0; i < 900; ++i) {
    std::string w = syll[rng() % 15];
    for (int n = i; n > 0 || w.size() < 4; n /= 15) w += syll[n % 15];
    words.push_back(w);
  }
  auto pick = [&](char32_t first, char32_t last) { return static_cast<char32_t>(first + rng() % (last - first + 1)); };
  for (int i = 0; i < 200; ++i) {  // Malayalam: consonant + vowel sign or virama, now and then a joiner
    std::u32string w;
    for (int s = 0, n = 2 + static_cast<int>(rng() % 3); s < n; ++s) {
      w += pick(0x0D15, 0x0D39);
      int mark = static_cast<int>(rng() % 4);
      if (mark == 1) w += pick(0x0D3E, 0x0D4C);
      if (mark == 2) w += U'\u0D4D';
      if (mark == 3 && s + 1 == n) w += U"\u0D4D\u200D";
    }
    words.push_back(text::chars_to_string(w));
  }
  const char32_t tamil_consonants[] = {0x0B95, 0x0B99, 0x0B9A, 0x0B9E, 0x0B9F, 0x0BA3, 0x0BA4, 0x0BA8, 0x0BAA, 0x0BAE,
                                       0x0BAF, 0x0BB0, 0x0BB2, 0x0BB5, 0x0BB4, 0x0BB3};
  for (int i = 0; i < 200; ++i) {  // Tamil: consonant + vowel sign or pulli
    std::u32string w;
    for (int s = 0, n = 2 + static_cast<int>(rng() % 3); s < n; ++s) {
      w += tamil_consonants[rng() % 16];
      int mark = static_cast<int>(rng() % 3);
      if (mark == 1) w += pick(0x0BBE, 0x0BC2);
      if (mark == 2) w += U'\u0BCD';
    }
    words.push_back(text::chars_to_string(w));
  }
  for (const char* w : {"don't", "o'er", "well-known", "a.b", "Caf\u00e9", "na\u00efve", "AND", "OR", "NOT", "NEAR",
                        "(grace)", "x:y", "--", "\u2014", "GRACE", "Grace", "grace", "graceful"})
    words.push_back(w);
  std::shuffle(words.begin(), words.end(), rng);
  return words;
}

struct Library {
  std::vector<std::string> words;
  std::vector<OldSong> songs;
};

Library generate(int count) {
  std::mt19937 rng(20240611);
  Library lib;
  lib.words = vocabulary(rng);
  std::vector<double> weights;
  for (std::size_t i = 0; i < lib.words.size(); ++i) weights.push_back(1.0 / static_cast<double>(i + 1));
  std::discrete_distribution<std::size_t> zipf(weights.begin(), weights.end());
  auto word = [&] { return lib.words[zipf(rng)]; };
  const char* langs[] = {"en", "ml", "ta"};
  for (int id = 1; id <= count; ++id) {
    if (id % 97 == 0) {  // a copy of an earlier song: equal scores, told apart by id
      OldSong copy = lib.songs[rng() % lib.songs.size()];
      copy.id = id;
      lib.songs.push_back(copy);
      continue;
    }
    std::string title = word();
    for (int i = 0, n = static_cast<int>(rng() % 3); i < n; ++i) title += " " + word();
    std::string body;
    for (int s = 0, stanzas = 1 + static_cast<int>(rng() % 4); s < stanzas; ++s) {
      if (s) body += "\n\n";
      body += s % 2 ? "#Chorus\n" : "#Verse " + std::to_string(s + 1) + "\n";
      for (int l = 0, lines = 1 + static_cast<int>(rng() % 4); l < lines; ++l) {
        if (l) body += "\n";
        for (int w = 0, n = 2 + static_cast<int>(rng() % 6); w < n; ++w) {
          if (w) body += " ";
          if (rng() % 5 == 0) body += "[G]";
          body += word();
        }
      }
    }
    lib.songs.push_back({id, title, std::string(langs[rng() % 3]), body});
  }
  return lib;
}

// Typed queries of every kind, from the library's own words.
std::vector<std::string> queries(const Library& lib) {
  std::mt19937 rng(7);
  std::vector<std::string> out;
  auto cut = [&](std::string w) {  // partly typed: drop up to two characters
    std::u32string c = text::to_chars(w);
    std::size_t drop = std::min<std::size_t>(rng() % 3, c.size() > 1 ? c.size() - 1 : 0);
    return text::chars_to_string(c.substr(0, c.size() - drop));
  };
  auto song_words = [&](std::size_t n) {
    const OldSong& s = lib.songs[rng() % lib.songs.size()];
    std::vector<std::string> ws;
    for (auto part : std::vector<std::string>{*s.title, build_search_text(*s.body)}) {
      std::size_t i = 0;
      while (i < part.size()) {
        auto rest = text::trim_start_view(std::string_view(part).substr(i));
        if (rest.empty()) break;
        std::size_t start = part.size() - rest.size();
        std::size_t len = word_length(rest);
        ws.push_back(part.substr(start, len));
        i = start + len;
      }
    }
    std::size_t from = ws.size() > n ? rng() % (ws.size() - n + 1) : 0;
    std::string q;
    for (std::size_t k = from; k < std::min(ws.size(), from + n); ++k) q += (q.empty() ? "" : " ") + ws[k];
    return q;
  };
  for (int i = 0; i < 25; ++i) out.push_back(cut(lib.words[lib.words.size() / 2 + rng() % (lib.words.size() / 2)]));
  for (int i = 0; i < 25; ++i) out.push_back(cut(song_words(1)));
  for (int i = 0; i < 25; ++i) out.push_back(cut(song_words(3)));
  for (int i = 0; i < 15; ++i) out.push_back(cut(lib.words[rng() % 8]));
  for (int i = 0; i < 15; ++i)
    out.push_back(lib.words[rng() % 8] + " " + lib.words[rng() % 8] + " " + cut(lib.words[rng() % 8]));
  for (const char* letter : {"k", "a", "r", "G", "x", "\u0D15", "\u0B95", "\u0D4D", "'"}) out.push_back(letter);
  using namespace std::string_literals;
  for (std::string typed :
       {""s, "   "s, "\""s, "\"\""s, "\"grace\""s, "grace\""s, "gra\"ce"s, "AND"s, "OR"s, "grace OR"s, "NOT grace"s,
        "NEAR(grace"s, "title:grace"s, "grace*"s, "^gr"s, "(grace)"s, "-grace"s, "+"s, "*"s, "."s, ". grace"s,
        "grace ."s, "--"s, "don't"s, "don'"s, "don"s, "o'er th"s, "well-kn"s, "well-"s, "a.b"s, "a."s, "cafe"s,
        "CAF\u00c9"s, "Cafe\u0301"s, "naive"s, "GRACE"s, "grace"s, "graceful"s, "grace\0ful"s, "gr\x01"s,
        "\u0D4D\u200D"s, "\u2014 grace"s, "zzsa"s})
    out.push_back(typed);
  std::string many;
  for (std::size_t i = 0; i < kMaxQueryWords + 5; ++i) many += lib.words[rng() % 20] + " ";
  out.push_back(many);
  return out;
}

class SongIndexTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { library_ = new Library(generate(3000)); }
  static void TearDownTestSuite() { delete library_; }

  void SetUp() override {
    vl::testing::shared_log_folder();
    testing::write_old_library(tmp_ / "seed.db", 0, library_->songs);
    db_ = open_songs_db(tmp_ / "songs.db", tmp_ / "seed.db").value();
  }

  // Every query, each with a language chosen in turn, answers like the statement.
  void expect_statement_answers(sqlite::Connection& db, const std::string& when) {
    SongIndex* index = song_index(db);
    ASSERT_TRUE(index);
    ASSERT_TRUE(index->sync(db).value()) << when << ": the index does not stand in for songs_fts";
    const char* langs[] = {"", "en", "ml", "ta", "EN", "xx"};
    std::size_t k = 0;
    for (const auto& q : queries(*library_)) {
      for (std::size_t round = 0; round < (q.size() < 3 ? 6 : 1); ++round) {
        const char* lang = langs[k++ % 6];
        auto got = search_songs(db, q, lang);
        ASSERT_TRUE(got) << got.error();
        Hits want = by_statement(db, q, lang);
        ASSERT_EQ(got->size(), want.size()) << when << ": query '" << q << "' lang '" << lang << "'";
        for (std::size_t i = 0; i < want.size(); ++i)
          ASSERT_EQ((*got)[i], want[i]) << when << ": query '" << q << "' lang '" << lang << "' row " << i;
      }
    }
  }

  Result<OJson> command(const std::string& name, Json args) {
    CommandRegistry registry;
    register_song_commands(registry);
    Dbs dbs;
    *dbs.songs_db.lock().value() = std::move(db_);
    vl::testing::RecordingHost host;
    CommandCall c(Invocation{name, "main", std::move(args), std::nullopt, {}}, &dbs, &host);
    auto r = run_command(registry.find(name)->body, c);
    db_ = std::move(*dbs.songs_db.lock().value());
    return r;
  }

  static Library* library_;
  vl::testing::TempDir tmp_;
  sqlite::Connection db_;
};
Library* SongIndexTest::library_ = nullptr;

TEST_F(SongIndexTest, AnswersLikeTheStatementAfterTheMigration) { expect_statement_answers(db_, "migrated"); }

TEST_F(SongIndexTest, AnswersLikeTheStatementAfterEveryKindOfWrite) {
  expect_statement_answers(db_, "first");
  std::mt19937 rng(99);
  const auto& words = library_->words;
  auto lyrics = [&] {
    std::string body;
    for (int i = 0; i < 12; ++i) body += words[rng() % words.size()] + (i % 4 == 3 ? "\n" : " ");
    return body + "neverbefore" + std::to_string(rng() % 1000);
  };
  auto song = [&](const std::string& lang) { return Json{{"title", words[rng() % 50]}, {"lang", lang}, {"body", lyrics()}}; };
  for (int i = 0; i < 40; ++i) {
    switch (i % 4) {
      case 0: ASSERT_TRUE(command("create_song", {{"song", song("en")}})); break;
      case 1: (void)command("update_song", {{"id", 1 + rng() % 3000}, {"song", song("ta")}}); break;  // or gone
      case 2: ASSERT_TRUE(command("delete_song", {{"id", 1 + rng() % 3000}})); break;
      case 3: (void)command("update_song", {{"id", 1 + rng() % 3000}, {"song", song("new-lang")}}); break;
    }
    if (i % 10 == 9) expect_statement_answers(db_, "after commands " + std::to_string(i));
  }
  // Plain SQL on the same connection, a failed statement, and a rolled-back transaction.
  // Titles of one word changed for another: no count or total moves.
  ASSERT_TRUE(db_.exec("UPDATE songs SET title = 'zzsame' WHERE id IN "
                       "(SELECT id FROM songs_fts_docsize WHERE hex(sz) LIKE '01%' LIMIT 20)"));
  expect_statement_answers(db_, "after titles of as many words");
  ASSERT_TRUE(db_.exec("UPDATE songs SET title = 'Retitled ' || id WHERE id % 50 = 1"));
  ASSERT_TRUE(db_.exec("DELETE FROM songs WHERE id BETWEEN 100 AND 140"));
  ASSERT_FALSE(db_.exec("INSERT INTO songs (title, lang, body) VALUES ('Too long', 'abcdefghij', 'x')"));
  ASSERT_TRUE(db_.exec("BEGIN; UPDATE songs SET title = 'Undone' WHERE id < 500; ROLLBACK;"));
  expect_statement_answers(db_, "after plain SQL");
  // Another connection writes the same file.
  {
    auto other = sqlite::Connection::open(tmp_ / "songs.db").value();
    ASSERT_TRUE(other.exec("UPDATE songs SET search_text = 'otherwriter ' || search_text WHERE id % 7 = 0"));
    ASSERT_TRUE(other.exec("INSERT INTO songs (title, lang, body, search_text) VALUES ('Other', 'en', 'x', 'x')"));
  }
  expect_statement_answers(db_, "after another connection");
}

// A writer killed in the middle of its transaction leaves a hot journal; the
// library rolled back answers like the statement, through the index of a
// connection that was open all along and through a fresh one.
TEST_F(SongIndexTest, AnswersLikeTheStatementAfterAWriterIsKilled) {
  expect_statement_answers(db_, "before");
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto db = sqlite::Connection::open(tmp_ / "songs.db").value();
    (void)search_songs(db, "k", "");  // the child's own index
    (void)db.exec("DELETE FROM songs WHERE id % 3 = 0");
    (void)db.exec("BEGIN; UPDATE songs SET title = 'Half written', search_text = 'half' WHERE id % 2 = 0;");
    ::kill(::getpid(), SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  expect_statement_answers(db_, "connection open all along");
  auto fresh = sqlite::Connection::open(tmp_ / "songs.db").value();
  EXPECT_EQ(testing::query_int(fresh, "SELECT count(*) FROM songs WHERE title = 'Half written'"), 0);
  expect_statement_answers(fresh, "fresh connection");
}

// When songs_fts no longer follows the songs table (its triggers dropped), the
// index does not stand in for it: the statement answers.
TEST_F(SongIndexTest, ALibraryWhoseFullTextTableIsOutOfStepIsSearchedByTheStatement) {
  ASSERT_TRUE(db_.exec("DROP TRIGGER songs_au; UPDATE songs SET search_text = 'alpha beta' WHERE id = 5"));
  SongIndex* index = song_index(db_);
  EXPECT_FALSE(index->sync(db_).value());
  for (const char* q : {"alpha", "k", "", "kalo ra"}) {
    auto got = search_songs(db_, q, "");
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, by_statement(db_, q, "")) << q;
  }
}

// A search asked to stop answers kSearchCancelled on every path: the listing
// and the ranking of the index, and the statement.
TEST_F(SongIndexTest, AStoppedSearchAnswersCancelled) {
  std::stop_source source;
  source.request_stop();
  for (bool through_index : {true, false}) {
    if (!through_index) {
      ASSERT_TRUE(db_.exec("DROP TRIGGER songs_ad"));
    }
    EXPECT_EQ(song_index(db_)->sync(db_).value(), through_index);
    for (const char* q : {"", "k", "don't", "grace kalo"}) {
      auto r = search_songs(db_, q, "", source.get_token());
      ASSERT_FALSE(r) << q;
      EXPECT_EQ(r.error(), kSearchCancelled) << q;
    }
  }
}

// A statement that would run for ever stops once its token is asked to.
TEST(StopsOnRequest, InterruptsARunningStatement) {
  auto db = sqlite::Connection::open(":memory:").value();
  std::stop_source source;
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    source.request_stop();
  });
  Result<bool> row = true;
  {
    StopsOnRequest stops(db, source.get_token());
    auto st = db.prepare("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c")
                  .value();
    row = st.step();
  }
  stopper.join();
  EXPECT_FALSE(row);
  // Once it is gone, statements run to their end again.
  EXPECT_EQ(db.query_int("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5000) "
                         "SELECT count(*) FROM c")
                .value(),
            5000);
}

// More matches than an answer holds, in a few groups of equal score: the cut
// falls inside a group, where the songs of lower id are kept.
TEST(SongIndexCap, KeepsTheSameSongsAtTheCut) {
  vl::testing::shared_log_folder();
  vl::testing::TempDir tmp;
  std::vector<OldSong> songs;
  const char* bodies[] = {"grace", "grace grace", "grace and more", "amazing grace"};
  const char* langs[] = {"en", "ml"};
  for (int id = 1; id <= kMaxSongHits + 2500; ++id)
    songs.push_back({id, id % 5 ? "Song" : "Grace", std::string(langs[id % 2]), std::string(bodies[(id / 7) % 4])});
  testing::write_old_library(tmp / "seed.db", 0, songs);
  auto db = open_songs_db(tmp / "songs.db", tmp / "seed.db").value();
  ASSERT_TRUE(song_index(db)->sync(db).value());
  for (const char* q : {"g", "grace", "amazing gr", "", "song"}) {
    for (const char* lang : {"", "en"}) {
      auto got = search_songs(db, q, lang).value();
      Hits want = by_statement(db, q, lang);
      EXPECT_EQ(got.size(), want.size()) << q;
      EXPECT_TRUE(got == want) << "query '" << q << "' lang '" << lang << "'";
    }
  }
  EXPECT_EQ(search_songs(db, "g", "").value().size(), static_cast<std::size_t>(kMaxSongHits));
}

}  // namespace
}  // namespace vl::lyrics
