// Dispatcher overhead and the set-up step on an empty profile (seed copy included).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <future>

#include "null_host.h"
#include "lib/frame_commands.h"
#include "lib/dispatch.h"
#include "app/setup.h"

namespace fs = std::filesystem;

namespace {

using vl::bench::NullHost;

// The dispatcher is declared last because it is built from the other three members: they exist
// before it and are destroyed after it. Its registry is filled in place by a lambda, as it is
// handed over at construction.
struct Frame {
  vl::Dbs dbs;
  NullHost host;
  vl::Executor executor{4, 2};
  vl::Dispatcher dispatcher{[] {
                              vl::CommandRegistry r;
                              vl::register_frame_commands(r);
                              return r;
                            }(),
                            dbs, host, executor};
};

void BM_DispatchVersion(benchmark::State& state) {
  Frame f;
  for (auto _ : state) {
    std::string answer;
    // The answer is read right after this call, so the command has to answer before dispatch
    // returns.
    f.dispatcher.dispatch({.name = "get_app_version"}, [&](vl::Result<std::string> r) { answer = *r; });
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(BM_DispatchVersion);

// A command that runs as a task: call, pool hand-off, answer.
void BM_DispatchTaskRoundTrip(benchmark::State& state) {
  Frame f;
  for (auto _ : state) {
    // A promise can be fulfilled only once, so each round needs a new one.
    std::promise<void> done;
    f.dispatcher.dispatch({.name = "log_frontend_error", .args = {{"message", "x"}}},
                          [&](vl::Result<std::string>) { done.set_value(); });
    done.get_future().wait();
  }
}
// Real time, because the measuring thread mostly waits and its CPU time would miss the work in the
// pool.
BENCHMARK(BM_DispatchTaskRoundTrip)->UseRealTime();

void BM_SetupEmptyProfile(benchmark::State& state) {
  auto root = fs::temp_directory_path() / ("vl-bench-setup-" + std::to_string(::getpid()));
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A new number each round gives set-up a folder it has not seen; all of them stay until the
    // end.
    auto dir = root / std::to_string(n++);
    vl::SetupPaths paths{dir / "data", dir / "xdg" / "vesperlumen", dir / "xdg" / "old"};
    fs::create_directories(paths.data);
    fs::copy_file(VL_SEED_SONGS_DB, paths.data / "songs.db");
    (void)vl::sqlite::Connection::open(paths.data / "crossrefs.sqlite")
        ->exec("CREATE TABLE cross_references (from_reference TEXT, to_reference TEXT, votes INTEGER)");
    state.ResumeTiming();
    auto dbs = vl::setup(paths);
    if (!dbs) state.SkipWithError(dbs.error().message.c_str());
    benchmark::DoNotOptimize(dbs);
  }
  fs::remove_all(root);
}
BENCHMARK(BM_SetupEmptyProfile)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
