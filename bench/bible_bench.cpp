// Bible timings on the bundled KJV and WEB (and a third version, a copy of the
// KJV under another id): a whole chapter as a passage in three versions, word
// search once the index exists (a common and a rare word), the index build,
// bible_chapter while an index build runs, cross references and reference
// parsing. The data folder is the build's, or $VL_BENCH_DATA.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bible/bible_commands.h"
#include "bible/bible_file.h"
#include "bible/registry.h"
#include "lib/command.h"
#include "lib/dbs.h"
#include "null_host.h"
#include "timing.h"

namespace fs = std::filesystem;
using namespace vl;
using vl::bench::timed;

namespace {

using vl::bench::NullHost;

// An empty VL_BENCH_DATA counts as unset, so the path fixed at build time is used then too.
fs::path data_dir() {
  if (const char* env = std::getenv("VL_BENCH_DATA"); env && *env) return env;
  return VL_DATA_DIR;
}

// One set of databases and commands shared by every benchmark here. A failed setup is kept as text
// in error rather than thrown, and ready() turns it into a skipped benchmark.
struct Bundled {
  fs::path dir;
  Dbs dbs;
  NullHost host;
  CommandRegistry registry;
  std::string error;

  Bundled() {
    dir = fs::temp_directory_path() / ("vl-bible-bench-" + std::to_string(::getpid()));
    // Process ids get reused, so a folder left by an earlier run may have this name.
    fs::remove_all(dir);
    fs::create_directories(dir / "bibles");
    std::error_code ec;
    // The error_code overload turns a missing file into the message below instead of an exception.
    // The copy has to be in place before the scan that looks for it.
    fs::copy_file(data_dir() / "kjv.sqlite", dir / "bibles" / "kjvb.sqlite", ec);
    if (ec) {
      error = "no bundled KJV in " + data_dir().string();
      // Leaves before the commands are registered, so call() may be used only after ready() has
      // returned true.
      return;
    }
    auto scanned = bible::scan_installed_bibles(data_dir(), dir / "bibles");
    if (!scanned.handles.contains("kjv") || !scanned.handles.contains("web")) error = "the bundled Bibles do not read";
    *dbs.bible_handles.write().value() = std::move(scanned.handles);
    *dbs.bible_list.write().value() = std::move(scanned.list);
    auto crossrefs = bible::open_bible_readonly(data_dir() / "crossrefs.sqlite");
    if (!crossrefs) error = "no cross-reference database: " + crossrefs.error().message;
    else *dbs.crossrefs_db.lock().value() = sqlite::CachedConnection(std::move(*crossrefs));
    dbs.bibles_dir = dir / "bibles";
    // The search indexes go to the temporary folder, so each run starts without any and the data
    // folder gets none.
    dbs.search_dir = dir / "search";
    bible::register_bible_commands(registry);
  }
  ~Bundled() {
    // With an error_code a failed delete can't throw out of the destructor.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // The name has to be a registered command, because the result of find is used at once.
  Result<OJson> call(const std::string& name, Json args) {
    CommandCall c(Invocation{name, "main", std::move(args), std::nullopt, {}}, &dbs, &host);
    return run_command(registry.find(name)->body, c);
  }
};

// Built on the first call, which ready() makes ahead of the timed loop, so the setup is in no
// measurement.
Bundled& bundled() {
  static Bundled b;
  return b;
}

bool ready(benchmark::State& state) {
  if (bundled().error.empty()) return true;
  state.SkipWithError(bundled().error.c_str());
  // After SkipWithError the library gives this loop no passes.
  for (auto _ : state) {
  }
  return false;
}

// A failed command marks the benchmark as failed but still returns normally to the caller.
// DoNotOptimize keeps the unused result from being optimised away.
void call_or_skip(benchmark::State& state, const std::string& name, Json args) {
  auto r = bundled().call(name, std::move(args));
  if (!r) state.SkipWithError(r.error().message.c_str());
  benchmark::DoNotOptimize(r);
}

const Json kThree = {"kjv", "web", "kjvb"};

// Args: chapter of a book (John 3: 36 verses; Psalm 119: 176 verses).
void passage_three_versions(benchmark::State& state) {
  if (!ready(state)) return;
  // The argument is both the chapter and the choice of book: 119 gives PSA 119, while 3 gives JHN
  // 3.
  const char* book = state.range(0) == 119 ? "PSA" : "JHN";
  timed(state, [&](std::size_t) {
    call_or_skip(state, "bible_passage", {{"translations", kThree}, {"book", book}, {"chapter", state.range(0)},
                                          {"verseStart", nullptr}, {"verseEnd", nullptr}});
  });
}
BENCHMARK(passage_three_versions)->Name("bible_passage/three_versions")->ArgName("chapter")->Arg(3)->Arg(119)
    ->Unit(benchmark::kMicrosecond)->Iterations(300);

void chapter_three_versions(benchmark::State& state) {
  if (!ready(state)) return;
  timed(state, [&](std::size_t) {
    call_or_skip(state, "bible_chapter", {{"translations", kThree}, {"book", "PSA"}, {"chapter", 119}});
  });
}
BENCHMARK(chapter_three_versions)->Name("bible_chapter/three_versions/psalm_119")->Unit(benchmark::kMicrosecond)
    ->Iterations(300);

// Args: 0 a common word ("lord", thousands of verses), 1 a rare one ("begotten").
void search_once_indexed(benchmark::State& state) {
  if (!ready(state)) return;
  const char* word = state.range(0) == 0 ? "lord" : "begotten";
  // Run outside the timed loop, so the build is not counted as search time.
  call_or_skip(state, "search_bible", {{"translation", "kjv"}, {"query", word}});  // builds the index
  timed(state, [&](std::size_t) { call_or_skip(state, "search_bible", {{"translation", "kjv"}, {"query", word}}); });
}
BENCHMARK(search_once_indexed)->Name("search_bible/indexed")->ArgName("rare")->Arg(0)->Arg(1)
    ->Unit(benchmark::kMicrosecond)->Iterations(200);

void index_build(benchmark::State& state) {
  if (!ready(state)) return;
  auto index = bundled().dbs.search_dir / "web.fts";
  timed(state, [&](std::size_t) {
    state.PauseTiming();
    // On the first pass there may be no index yet; remove then returns false and doesn't throw.
    fs::remove(index);
    state.ResumeTiming();
    call_or_skip(state, "search_bible", {{"translation", "web"}, {"query", ""}});
  });
}
BENCHMARK(index_build)->Name("search_bible/index_build")->Unit(benchmark::kMillisecond)->Iterations(5);

// A chapter of the version whose index is being rebuilt over and over meanwhile.
void chapter_during_build(benchmark::State& state) {
  // Also makes sure the shared setup is complete before the second thread uses it.
  if (!ready(state)) return;
  std::atomic<bool> stop = false;
  std::atomic<int> builds = 0;
  std::thread builder([&] {
    auto index = bundled().dbs.search_dir / "kjv.fts";
    // The flag is read only between builds, so a build under way is always finished.
    while (!stop) {
      std::error_code ec;
      // An exception leaving this thread would end the program, hence the error_code.
      fs::remove(index, ec);
      (void)bundled().call("search_bible", {{"translation", "kjv"}, {"query", "light"}});
      // Counts failed searches too, as the result above is dropped.
      ++builds;
    }
  });
  // Gives the builder time to get into its first build before the timing starts.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  timed(state, [&](std::size_t) {
    call_or_skip(state, "bible_chapter", {{"translations", {"kjv"}}, {"book", "PSA"}, {"chapter", 119}});
  });
  stop = true;
  // The thread holds references to stop and builds, so it must end before this function returns.
  // The count read next is then final.
  builder.join();
  state.counters["builds_meanwhile"] = builds.load();
}
// Wall time includes waits caused by the builder, which this thread's CPU time would leave out.
BENCHMARK(chapter_during_build)->Name("bible_chapter/during_index_build")->Unit(benchmark::kMicrosecond)
    ->Iterations(10000)->UseRealTime();

// Verses picked at random among those with links, as an operator selects them.
void cross_references(benchmark::State& state) {
  if (!ready(state)) return;
  std::vector<std::string> verses;
  {
    // The inner block drops the statement and then the lock before the timed calls, which go to
    // the same database.
    auto db = bundled().dbs.crossrefs_db.lock().value();
    auto st = db->db().prepare("SELECT DISTINCT from_reference FROM cross_references").value();
    while (st.step().value_or(false)) verses.push_back(st.get_text(0));
  }
  // The fixed seed repeats the same order on each run with the same data.
  std::mt19937 rng(17);
  std::shuffle(verses.begin(), verses.end(), rng);
  timed(state, [&](std::size_t i) {
    // The index wraps: with 500 verses, pass 500 takes verses[0] again.
    call_or_skip(state, "cross_refs", {{"translation", "kjv"}, {"reference", verses[i % verses.size()]}});
  });
}
BENCHMARK(cross_references)->Name("cross_refs")->Unit(benchmark::kMicrosecond)->Iterations(2000);

void parse_references(benchmark::State& state) {
  if (!ready(state)) return;
  // Six forms, among them a chapter alone, a verse range and a book name outside ASCII. 600 passes
  // use each of them 100 times.
  const char* inputs[] = {"John 3:16", "1 Cor 13", "Ps 23", "Jn 3:16-18", "Revelation 22:21",
                          "\u0D38\u0D19\u0D4D\u0D15\u0D40\u0D7C\u0D24\u0D4D\u0D24\u0D28\u0D19\u0D4D\u0D19\u0D7E 23"};
  timed(state, [&](std::size_t i) {
    call_or_skip(state, "parse_reference", {{"translation", "kjv"}, {"input", inputs[i % std::size(inputs)]}});
  });
}
BENCHMARK(parse_references)->Name("parse_reference")->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
