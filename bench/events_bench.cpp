// The events-store migration on a large store of the oldest schema that holds
// data (version 1: every step runs, both item-table rebuilds included): 1,000
// events with 50,000 run-sheet items. Each run migrates a fresh copy, its backup
// copy included. Target: under 2 s.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "events/events_migration.h"
#include "support/events_fixture.h"

namespace fs = std::filesystem;

namespace {

void BM_MigrateOldStore(benchmark::State& state) {
  const auto root = fs::temp_directory_path() / ("vl-bench-events-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  const auto original = root / "original.db";
  vl::testing::build_events_store(original, 1, {.events = 1000, .items_per_event = 50});
  std::uintmax_t migrated_size = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(root / "run");
    fs::create_directories(root / "run");
    fs::copy_file(original, root / "run" / "events.db");
    auto db = vl::sqlite::Connection::open(root / "run" / "events.db").value();
    state.ResumeTiming();
    auto migrated = vl::events::migrate_events_db(db);
    if (!migrated) state.SkipWithError(migrated.error().message.c_str());
    state.PauseTiming();
    migrated_size = fs::file_size(root / "run" / "events.db");
    state.ResumeTiming();
  }
  state.counters["store_MB"] = static_cast<double>(fs::file_size(original)) / 1e6;
  state.counters["migrated_MB"] = static_cast<double>(migrated_size) / 1e6;
  fs::remove_all(root);
}
BENCHMARK(BM_MigrateOldStore)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
