// The events-store migration on a large store of the oldest schema that holds
// data (version 1: every step runs, both item-table rebuilds included): 1,000
// events with 50,000 run-sheet items. Each run migrates a fresh copy, its backup
// copy included. Target: under 2 s.
// A run sheet of 200 items of every kind (songs with lyrics and chords in
// English and Malayalam, passages of an English and a Malayalam Bible, text
// slides, clocks, timers, pictures, videos, sounds, some with backgrounds of
// their own), through the commands: its item list (target: under 10 ms), a
// copy of the event (under 20 ms) and its text export with lyrics and chords
// (under 20 ms).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bible/bible_file.h"
#include "bible/registry.h"
#include "events/bible_book_names.h"
#include "events/event_commands.h"
#include "events/events_migration.h"
#include "lib/command.h"
#include "lib/dbs.h"
#include "lyrics/song_db.h"
#include "lyrics/song_write.h"
#include "null_host.h"
#include "support/events_fixture.h"

namespace fs = std::filesystem;

namespace {

// The old store is built once and copied for each run, because a migrated file would leave the
// next run nothing to do. Copying and opening are not timed.
void BM_MigrateOldStore(benchmark::State& state) {
  // The process id keeps two benchmarks running at once out of each other's folder.
  const auto root = fs::temp_directory_path() / ("vl-bench-events-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  const auto original = root / "original.db";
  vl::testing::build_events_store(original, 1, {.events = 1000, .items_per_event = 50});
  std::uintmax_t migrated_size = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Clears the whole folder, so that nothing a run left beside its store, such as the backup,
    // meets the next one.
    fs::remove_all(root / "run");
    fs::create_directories(root / "run");
    fs::copy_file(original, root / "run" / "events.db");
    auto db = vl::sqlite::Connection::open(root / "run" / "events.db").value();
    state.ResumeTiming();
    auto migrated = vl::events::migrate_events_db(db);
    if (!migrated) state.SkipWithError(migrated.error().message.c_str());
    state.PauseTiming();
    migrated_size = fs::file_size(root / "run" / "events.db");
    // Timing is on again before the body ends, so the destruction of db counts towards the run.
    state.ResumeTiming();
  }
  state.counters["store_MB"] = static_cast<double>(fs::file_size(original)) / 1e6;
  state.counters["migrated_MB"] = static_cast<double>(migrated_size) / 1e6;
  fs::remove_all(root);
}
BENCHMARK(BM_MigrateOldStore)->Unit(benchmark::kMillisecond)->Iterations(5);

// A Bible file as the catalogue ships them, with three books.
vl::Status write_small_bible(const fs::path& path, const std::string& language) {
  auto db = VL_TRY(vl::sqlite::Connection::open(path));
  VL_CHECK(db.exec(
      "CREATE TABLE meta (title, abbreviation, language, revision);"
      "CREATE TABLE books (book_id INTEGER PRIMARY KEY, usfm, short_name, long_name, chapters);"
      "CREATE TABLE verses (verseid, book, chapter, versetexts, canon_order INTEGER);"
      "INSERT INTO books VALUES (1, 'PSA', 'Psalms', NULL, 150), (2, 'JHN', 'John', NULL, 21), "
      "(3, 'ROM', 'Romans', NULL, 16);"
      "INSERT INTO verses VALUES ('JHN.3.16', 'JHN', 3, 'For God so loved the world', 1);"));
  // Both Bibles get the same title and abbreviation; only the language differs, and the id comes
  // from the file name that build chooses.
  auto meta = VL_TRY(db.prepare("INSERT INTO meta VALUES ('Bench Bible', 'BB', ?, 1)"));
  meta.bind(1, language);
  return meta.run();
}

// The songs table as the oldest libraries have it; opening migrates it.
constexpr const char* kBareSongs =
    "CREATE TABLE songs (id INTEGER PRIMARY KEY, title TEXT NOT NULL, lang TEXT NOT NULL, body TEXT NOT NULL, "
    "author TEXT, video_url TEXT, notes TEXT, key TEXT, updated_at TEXT);"
    "CREATE TABLE book_numbers (song_id INTEGER NOT NULL, book TEXT NOT NULL, number TEXT NOT NULL);";

// Gives four stanzas of four sung lines with chords in brackets. In Malayalam each line is
// followed by a "~" line in Latin letters, so such a song has twice as many lines. The number n in
// the lines makes the songs differ from one another.
std::string song_body(int n, bool malayalam) {
  std::string body;
  for (int stanza = 1; stanza <= 4; ++stanza) {
    body += "#Verse " + std::to_string(stanza) + "\n";
    for (int line = 0; line < 4; ++line) {
      if (malayalam) {
        body += "[G]\u0d38\u0d4d\u0d24\u0d4b[D]\u0d24\u0d4d\u0d30\u0d02 [Em]\u0d2f\u0d47\u0d36\u0d41 [C]\u0d28\u0d3e\u0d25\u0d28\u0d4d " +
                std::to_string(n) + "\n~sthothram yeshu naathan\n";
      } else {
        body += "[G]Amazing [D/F#]grace how [Em]sweet the [C]sound " + std::to_string(n) + "\n";
      }
    }
    body += "\n";
  }
  return body;
}

// A complete set of stores in a temporary folder, filled through the same commands that are
// measured. A constructor cannot return a status, so a failed build leaves its message in error(),
// which must be checked before event() or songs() is used.
class RunSheet {
 public:
  RunSheet() : root_(fs::temp_directory_path() / ("vl-bench-sheet-" + std::to_string(::getpid()))) {
    fs::remove_all(root_);
    fs::create_directories(root_ / "bibles");
    if (auto built = build(); !built) error_ = built.error().message;
  }
  // Members are destroyed after this body, so the folder goes while dbs_ still holds its stores;
  // on Linux an open file outlives its name.
  ~RunSheet() { fs::remove_all(root_); }
  const std::string& error() const { return error_; }

  // Runs the command's body directly on the calling thread, without a dispatcher or pool. The name
  // must be one that build registered, as the result of find is used unchecked.
  vl::Result<vl::OJson> call(const std::string& name, vl::Json args) {
    vl::CommandCall c(vl::Invocation{name, "main", std::move(args), std::nullopt, {}}, &dbs_, &host_);
    return vl::run_command(registry_.find(name)->body, c);
  }
  std::int64_t event() const { return event_; }
  const std::vector<std::int64_t>& songs() const { return songs_; }

 private:
  vl::Status build() {
    auto events = VL_TRY(vl::sqlite::Connection::open(root_ / "events.db"));
    VL_CHECK(vl::events::migrate_events_db(events));
    *dbs_.events_db.lock().value() = std::move(events);
    {
      // The seed library has a scope of its own, so its connection is gone before open_songs_db is
      // given the file.
      auto songs = VL_TRY(vl::sqlite::Connection::open(root_ / "seed.db"));
      VL_CHECK(songs.exec(kBareSongs));
    }
    auto songs = VL_TRY(vl::lyrics::open_songs_db(root_ / "songs.db", root_ / "seed.db"));
    for (int i = 0; i < 20; ++i) {
      // Odd numbers are Malayalam, which makes ten songs in each language.
      bool ml = i % 2 == 1;
      songs_.push_back(VL_TRY(vl::lyrics::insert_song(
          songs, {"Song " + std::to_string(i), ml ? "ml" : "en", song_body(i, ml), "Author " + std::to_string(i), "G"})));
    }
    *dbs_.songs_db.lock().value() = std::move(songs);
    dbs_.bibles_dir = root_ / "bibles";
    for (const auto& [id, language] : {std::pair{"kjv", "English"}, std::pair{"mal", "Malayalam"}}) {
      auto path = dbs_.bibles_dir / (std::string(id) + ".sqlite");
      VL_CHECK(write_small_bible(path, language));
      auto bible = vl::bible::read_bible_file(path, true);
      if (!bible) return vl::fail(std::string("bible file does not read: ") + id);
      VL_CHECK(vl::bible::register_bible(dbs_, std::move(*bible)));
    }
    // Must come before the first call() below, which looks its command up here.
    vl::events::register_event_commands(registry_, vl::events::read_bible_book_list);

    std::vector<std::pair<std::string, std::int64_t>> media;
    {
      // The lock on the store ends with this block, before the commands below run on the same
      // stores.
      auto db = VL_TRY(dbs_.events_db.lock());
      // The order matters: the item loop picks from media by position.
      for (const char* kind : {"image", "video", "audio"}) {
        // Only the row is made; the name serves as the file name too, and no such file is written
        // here.
        auto st = VL_TRY(db->prepare("INSERT INTO media (kind, name, bytes, file) VALUES (?1, ?2, 10, ?2)"));
        st.bind_all(std::string(kind), std::string(kind) + ".file");
        VL_CHECK(st.run());
        media.emplace_back(kind, db->last_insert_rowid());
      }
    }
    event_ = VL_TRY(call("create_event", {{"event", {{"name", "Sunday"}}}})).get<std::int64_t>();
    for (int i = 0; i < 200; ++i) {
      vl::Json item;
      // Each of the eight cases comes 25 times in 200 items. For songs i / 8 runs from 0 to 24
      // over 20 songs, so the first five appear twice.
      switch (i % 8) {
        case 0: item = {{"kind", "song"}, {"song_id", songs_[i / 8 % songs_.size()]}}; break;
        case 1:
          // Of the 25 passages 13 (i = 1, 17, ... 193) show both Bibles and 12 only the English
          // one. Of verses 16 to 18 the small Bibles hold just verse 16.
          item = {{"kind", "bible"}, {"translations", i % 16 == 1 ? vl::Json{"mal", "kjv"} : vl::Json{"kjv"}},
                  {"book", "JHN"}, {"chapter", 3}, {"verse_start", 16}, {"verse_end", 18}};
          break;
        case 2: item = {{"kind", "slide"}, {"title", "Notice"}, {"body", "Welcome\nPlease stand\nLet us pray"}}; break;
        case 3: item = {{"kind", "clock"}, {"clock_format", "12h"}}; break;
        case 4: item = {{"kind", "timer"}, {"timer_mode", "down"}, {"duration_secs", 300}}; break;
        // Remainders 5, 6 and 7 become positions 0, 1 and 2: image, video, audio.
        default: item = {{"kind", media[i % 8 - 5].first}, {"media_id", media[i % 8 - 5].second}}; break;
      }
      auto id = VL_TRY(call("add_event_item", {{"eventId", event_}, {"item", item}})).get<std::int64_t>();
      // Gives 20 items a background. Multiples of ten leave 0, 2, 4 or 6 when divided by 8, so
      // these are songs, slides, timers and videos, five of each.
      if (i % 10 == 0) {
        VL_CHECK(call("set_item_background",
                      {{"id", id}, {"background", {{"mode", "media"}, {"media_id", media[0].second}, {"dim", 30}}}}));
      }
    }
    return {};
  }

  fs::path root_;
  vl::Dbs dbs_;
  vl::bench::NullHost host_;
  vl::CommandRegistry registry_;
  std::int64_t event_ = 0;
  std::vector<std::int64_t> songs_;
  std::string error_;
};

// Built by whichever benchmark asks first, before its timed loop, and then shared. A benchmark
// must therefore leave the event as it found it.
RunSheet& run_sheet() {
  static RunSheet sheet;
  return sheet;
}

void BM_ListEventItems(benchmark::State& state) {
  auto& sheet = run_sheet();
  if (!sheet.error().empty()) return state.SkipWithError(sheet.error().c_str());
  for (auto _ : state) {
    auto list = sheet.call("list_event_items", {{"eventId", sheet.event()}});
    // The count is checked too, so that a short list cannot pass as a fast one.
    if (!list || list->size() != 200) return state.SkipWithError("the item list did not load");
    benchmark::DoNotOptimize(list);
  }
}
BENCHMARK(BM_ListEventItems)->Unit(benchmark::kMillisecond);

void BM_CopyEvent(benchmark::State& state) {
  auto& sheet = run_sheet();
  if (!sheet.error().empty()) return state.SkipWithError(sheet.error().c_str());
  for (auto _ : state) {
    auto copy = sheet.call("copy_event", {{"id", sheet.event()}, {"name", "Next Sunday"}, {"asTemplate", false}});
    if (!copy) return state.SkipWithError(copy.error().message.c_str());
    // The copy is deleted outside the timing, so the store does not grow from one round to the
    // next.
    state.PauseTiming();
    auto removed = sheet.call("delete_event", {{"id", *copy}});
    if (!removed) return state.SkipWithError(removed.error().message.c_str());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CopyEvent)->Unit(benchmark::kMillisecond);

void BM_ExportRunSheetText(benchmark::State& state) {
  auto& sheet = run_sheet();
  if (!sheet.error().empty()) return state.SkipWithError(sheet.error().c_str());
  vl::Json transposes = vl::Json::object();
  // Transposes every third song, 7 of the 20, by 2. The ids become strings because JSON object
  // keys must be.
  for (std::size_t i = 0; i < sheet.songs().size(); i += 3) transposes[std::to_string(sheet.songs()[i])] = 2;
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto text = sheet.call("export_run_sheet_text", {{"eventId", sheet.event()},
                                                      {"includeLyrics", true},
                                                      {"includeChords", true},
                                                      {"transposes", transposes}});
    if (!text) return state.SkipWithError(text.error().message.c_str());
    bytes = text->get_ref<const std::string&>().size();
  }
  state.counters["text_KB"] = static_cast<double>(bytes) / 1e3;
}
BENCHMARK(BM_ExportRunSheetText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
