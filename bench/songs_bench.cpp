// Song library timings on a generated library of 50,000 songs: search (one and
// three words, p50/p99, through the command body and straight against SQLite),
// get_song of a 40-stanza song with transposition, and parsing a 200-line body.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/json_text.h"
#include "lib/command.h"
#include "lib/dbs.h"
#include "lib/host.h"
#include "lyrics/fts_query.h"
#include "lyrics/lyric_parser.h"
#include "lyrics/song_commands.h"
#include "lyrics/song_db.h"
#include "lyrics/song_search.h"
#include "null_host.h"
#include "timing.h"

namespace fs = std::filesystem;
using namespace vl;

void search_args(benchmark::internal::Benchmark* b);
namespace {

constexpr int kSongs = 50000;
constexpr int kVocabulary = 20000;

using vl::bench::NullHost;

std::vector<std::string> make_vocabulary() {
  std::mt19937 rng(7);
  const char* syll[] = {"ka", "lo", "mi", "ra", "te", "su", "no", "vi", "da", "pe", "ri", "an", "el", "or", "un", "sha"};
  std::vector<std::string> words;
  for (int i = 0; i < kVocabulary; ++i) {
    // Distinct words: syllables spelling out the word's number, plus a random one.
    std::string w = syll[rng() % 16];
    for (int n = i; n > 0 || w.size() < 4; n /= 16) w += syll[n % 16];
    words.push_back(w);
  }
  return words;
}

const char* kChords[] = {"G", "C", "D", "Em", "Am", "F#m", "Bb", "D/F#", "Cmaj7", "Asus4"};

std::string make_body(std::mt19937& rng, const std::vector<std::string>& words, int stanzas, int lines) {
  // Zipf-like word frequencies, as in real lyrics.
  static std::discrete_distribution<int> pick = [] {
    std::vector<double> w(kVocabulary);
    for (int i = 0; i < kVocabulary; ++i) w[static_cast<std::size_t>(i)] = 1.0 / (i + 1);
    return std::discrete_distribution<int>(w.begin(), w.end());
  }();
  std::string body;
  for (int s = 0; s < stanzas; ++s) {
    if (s) body += "\n\n";
    body += s % 3 == 1 ? "#Chorus\n" : "#Verse " + std::to_string(s % 9 + 1) + "\n";
    for (int l = 0; l < lines; ++l) {
      if (l) body += "\n";
      for (int w = 0; w < 6; ++w) {
        if (w % 3 == 0) body += std::string("[") + kChords[rng() % 10] + "]";
        body += words[static_cast<std::size_t>(pick(rng))];
        body += w < 5 ? " " : "";
      }
    }
  }
  return body;
}

struct Library {
  fs::path dir;
  Dbs dbs;
  NullHost host;
  CommandRegistry registry;
  std::vector<std::string> words;
  std::int64_t long_song = 0;

  Library() {
    dir = fs::temp_directory_path() / ("vl-songs-bench-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    words = make_vocabulary();
    // Building and migrating 50,000 songs takes minutes: the migrated library is
    // kept in the temporary folder for later runs, and each run works on a copy.
    fs::path cached = fs::temp_directory_path() / ("vl-songs-bench-" + std::to_string(kSongs) + "-v1.db");
    if (!fs::exists(cached)) {
      build(dir / "seed.db");
      fs::path part = cached.string() + ".part";
      fs::remove(part);
      auto made = lyrics::open_songs_db(part, dir / "seed.db");
      if (!made) throw std::runtime_error(made.error().message);
      *made = sqlite::Connection();
      fs::rename(part, cached);
    }
    fs::copy_file(cached, dir / "songs.db");
    auto conn = lyrics::open_songs_db(dir / "songs.db", dir / "seed.db");
    if (!conn) throw std::runtime_error(conn.error().message);
    long_song = conn->query_int("SELECT id FROM songs WHERE title='Forty stanzas'").value();
    *dbs.songs_db.lock().value() = std::move(*conn);
    lyrics::register_song_commands(registry);
  }
  ~Library() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  void build(const fs::path& path) {
    auto db = sqlite::Connection::open(path).value();
    (void)db.exec(
        "CREATE TABLE songs (id INTEGER PRIMARY KEY, title TEXT NOT NULL, lang TEXT NOT NULL, body TEXT NOT NULL, "
        "author TEXT, video_url TEXT, notes TEXT, key TEXT, updated_at TEXT);"
        "CREATE TABLE book_numbers (song_id INTEGER);BEGIN;");
    auto ins = db.prepare("INSERT INTO songs (title, lang, body, key) VALUES (?, ?, ?, 'G')").value();
    std::mt19937 rng(11);
    const char* langs[] = {"en", "ml", "ta"};
    for (int i = 0; i < kSongs; ++i) {
      std::string title = words[rng() % kVocabulary] + " " + words[rng() % kVocabulary];
      ins.reset();
      ins.bind_all(title, langs[i % 3], make_body(rng, words, 4 + static_cast<int>(rng() % 4), 4));
      (void)ins.run();
    }
    ins.reset();
    ins.bind_all("Forty stanzas", "en", make_body(rng, words, 40, 4));
    (void)ins.run();
    (void)db.exec("COMMIT");
  }

  Result<OJson> call(const std::string& name, Json args) {
    CommandCall c(Invocation{name, "main", std::move(args), std::nullopt, {}}, &dbs, &host);
    return run_command(registry.find(name)->body, c);
  }
};

Library& library() {
  static Library lib;
  return lib;
}

enum QueryKind { kFromSong = 0, kDistinctive = 1, kCommon = 2, kLetter = 3 };

// Queries as typed, the last word partly typed:
// - kFromSong: consecutive words of a random song's lyrics (what people remember);
// - kDistinctive: words outside the 500 most frequent;
// - kCommon: the 20 most frequent words, the worst case where most songs match;
// - kLetter: the first key press, one letter that begins words of every song.
std::vector<std::string> queries(int words_per_query, QueryKind kind) {
  const auto& words = library().words;
  std::mt19937 rng(3);
  std::vector<std::string> out;
  auto guard = library().dbs.songs_db.lock().value();
  auto st = guard->prepare("SELECT search_text FROM songs WHERE id=?").value();
  while (out.size() < 300) {
    std::vector<std::string> picked;
    if (kind == kFromSong) {
      st.reset();
      st.bind(1, static_cast<std::int64_t>(1 + rng() % kSongs));
      if (!st.step().value_or(false)) continue;
      std::string text = st.get_text(0);
      std::vector<std::string> song_words;
      for (std::size_t p = 0; p < text.size();) {
        std::size_t e = text.find_first_of(" \n", p);
        if (e == std::string::npos) e = text.size();
        if (e > p) song_words.push_back(text.substr(p, e - p));
        p = e + 1;
      }
      std::size_t from = rng() % (song_words.size() - static_cast<std::size_t>(words_per_query) + 1);
      picked.assign(song_words.begin() + static_cast<std::ptrdiff_t>(from),
                    song_words.begin() + static_cast<std::ptrdiff_t>(from) + words_per_query);
    } else if (kind == kLetter) {
      picked.push_back(std::string(1, "klmrtsnvdpaeou"[rng() % 14]));
    } else {
      for (int w = 0; w < words_per_query; ++w)
        picked.push_back(kind == kCommon ? words[rng() % 20] : words[500 + rng() % (kVocabulary - 500)]);
    }
    if (picked.back().size() > 4) picked.back().pop_back();
    std::string q;
    for (const auto& w : picked) q += (q.empty() ? "" : " ") + w;
    out.push_back(q);
  }
  return out;
}

using vl::bench::timed;

// The command up to the answer's text, which is when the page gets its reply; the
// answer's value is freed after the reply has gone, as the dispatcher frees it.
void search_command(benchmark::State& state) {
  auto qs = queries(static_cast<int>(state.range(0)), static_cast<QueryKind>(state.range(1)));
  timed(state, [&](std::size_t i) {
    auto r = library().call("search_songs", {{"query", qs[i % qs.size()]}, {"lang", nullptr}});
    if (!r) state.SkipWithError(r.error().message.c_str());
    benchmark::DoNotOptimize(json_text(*r));
    return r;
  });
  std::size_t hits = 0;
  auto guard = library().dbs.songs_db.lock().value();
  for (const auto& q : qs) hits += lyrics::search_songs(*guard, q, "").value().size();
  state.counters["hits_per_query"] = static_cast<double>(hits) / static_cast<double>(qs.size());
}

void search_fn(benchmark::State& state) {
  auto qs = queries(static_cast<int>(state.range(0)), static_cast<QueryKind>(state.range(1)));
  auto guard = library().dbs.songs_db.lock().value();
  timed(state, [&](std::size_t i) {
    auto r = lyrics::search_songs(*guard, qs[i % qs.size()], "");
    benchmark::DoNotOptimize(r);
  });
}
BENCHMARK(search_fn)->Name("fn")->Apply(search_args);

// The statement the search answers like, run as it is; every answer is also
// compared with search_songs' ("differs" counts the queries whose lists differ).
void search_statement(benchmark::State& state) {
  auto qs = queries(static_cast<int>(state.range(0)), static_cast<QueryKind>(state.range(1)));
  auto guard = library().dbs.songs_db.lock().value();
  auto& db = *guard;
  std::vector<std::vector<lyrics::SongHit>> answers;
  timed(state, [&](std::size_t i) {
    auto st = db.prepare(
                    "SELECT s.id, s.title, s.lang FROM songs_fts f JOIN songs s ON s.id=f.rowid "
                    "WHERE songs_fts MATCH ?1 AND (?2='' OR s.lang=?2) ORDER BY bm25(songs_fts, 5.0, 1.0) LIMIT ?3")
                  .value();
    st.bind(1, *lyrics::fts_query(qs[i % qs.size()])).bind(2, "").bind(3, std::int64_t{10000});
    std::vector<lyrics::SongHit> hits;
    while (st.step().value_or(false)) hits.push_back({st.get_int(0), st.get_text(1), st.get_text(2)});
    if (i < qs.size()) answers.push_back(std::move(hits));
  });
  std::size_t differs = 0;
  for (std::size_t i = 0; i < answers.size(); ++i)
    if (lyrics::search_songs(db, qs[i], "").value_or(std::vector<lyrics::SongHit>{}) != answers[i]) ++differs;
  state.counters["differs"] = static_cast<double>(differs);
}

// The first search after the start builds the index: a fresh connection each time.
void first_search(benchmark::State& state) {
  fs::path copy = library().dir / "first.db";
  {
    auto guard = library().dbs.songs_db.lock().value();
    (void)guard->exec("VACUUM INTO '" + copy.string() + "'");
  }
  timed(state, [&](std::size_t) {
    state.PauseTiming();
    auto db = sqlite::Connection::open(copy).value();
    state.ResumeTiming();
    auto hits = lyrics::search_songs(db, "ka", "");
    if (!hits) state.SkipWithError(hits.error().message.c_str());
  });
}

void get_song_transposed(benchmark::State& state) {
  auto id = library().long_song;
  timed(state, [&](std::size_t) {
    auto r = library().call("get_song", {{"id", id}, {"transpose", 2}, {"maxLines", nullptr}});
    if (!r) state.SkipWithError(r.error().message.c_str());
    benchmark::DoNotOptimize(r);
  });
}

void get_song_transposed_split(benchmark::State& state) {
  auto id = library().long_song;
  timed(state, [&](std::size_t) {
    auto r = library().call("get_song", {{"id", id}, {"transpose", 2}, {"maxLines", 2}});
    benchmark::DoNotOptimize(r);
  });
}

void parse_200_lines(benchmark::State& state) {
  std::mt19937 rng(5);
  std::string body = make_body(rng, library().words, 50, 4);  // 50 stanzas of 4 lines
  timed(state, [&](std::size_t) { benchmark::DoNotOptimize(lyrics::parse_lyrics(body)); });
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

}  // namespace

// Args: words per query, query kind (0 from a song, 1 distinctive words, 2 common words, 3 one letter).
void search_args(benchmark::internal::Benchmark* b) {
  b->ArgNames({"words", "kind"})->Unit(benchmark::kMicrosecond);
  b->Args({1, kDistinctive})->Args({3, kFromSong})->Args({1, kFromSong})->Args({1, kCommon})->Args({3, kCommon});
  b->Args({1, kLetter});
  b->Iterations(300);
}
BENCHMARK(search_command)->Name("search_songs")->Apply(search_args);
BENCHMARK(search_statement)->Name("statement")->Apply(search_args);
BENCHMARK(first_search)->Name("first_search/builds_the_index")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(get_song_transposed)->Name("get_song/40_stanzas/transpose_2")->Unit(benchmark::kMicrosecond);
BENCHMARK(get_song_transposed_split)->Name("get_song/40_stanzas/transpose_2/max_lines_2")->Unit(benchmark::kMicrosecond);
BENCHMARK(parse_200_lines)->Name("parse_lyrics/200_lines")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
