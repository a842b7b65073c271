// The media library's speed, through the real commands on a real store:
// - an import of a 1 GiB video against `cp` of the same file in the same run
//   (target: at least 80 % of cp's throughput; the import also syncs its copy,
//   so cp followed by a sync of its copy is given too);
// - list_media and its JSON text at 10,000 files (target: under 20 ms);
// - media_usage over 100,000 run-sheet items (target: under 20 ms);
// - list_media answered while a 1 GiB import copies (target: within 5 ms, as
//   the import does not hold the store during its copy).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/json_text.h"
#include "events/events_migration.h"
#include "lib/command.h"
#include "lib/dbs.h"
#include "media/media_commands.h"
#include "support/recording_host.h"
#include "themes/theme_media.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uint64_t kBigFile = std::uint64_t(1) << 30;

// A fresh application folder with a migrated store and the media commands.
struct Library {
  fs::path root;
  vl::Dbs dbs;
  vl::testing::RecordingHost host;
  vl::CommandRegistry registry;

  explicit Library(const std::string& tag)
      : root(fs::temp_directory_path() / ("vl-bench-media-" + tag + "-" + std::to_string(::getpid()))) {
    fs::remove_all(root);
    fs::create_directories(root);
    auto db = vl::sqlite::Connection::open(root / "events.db").value();
    if (!vl::events::migrate_events_db(db)) std::abort();
    *dbs.events_db.lock().value() = std::move(db);
    dbs.media_dir = root / "media";
    vl::media::register_media_commands(registry, vl::themes::count_themes_using_media);
  }
  ~Library() { fs::remove_all(root); }

  vl::Result<vl::OJson> call(const std::string& name, vl::Json args = vl::Json::object()) {
    vl::CommandCall c(vl::Invocation{name, "main", std::move(args), std::nullopt, {}}, &dbs, &host);
    return vl::run_command(registry.find(name)->body, c);
  }
  void exec(const std::string& sql) {
    if (!dbs.events_db.lock().value()->exec(sql)) std::abort();
  }
  // `n` rows as imports leave them, every tenth one used lately.
  void add_rows(int n) {
    exec("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < " + std::to_string(n) +
         ") INSERT INTO media (id, kind, name, bytes, file, thumb, last_used) SELECT i, 'image', "
         "'Sunrise over the hills ' || i, 1000000 + i, i || '.jpg', i || '-thumb.jpg', "
         "CASE WHEN i % 10 = 0 THEN strftime('%Y-%m-%d %H:%M:%f', 'now', '-' || i || ' seconds') END FROM k");
  }
};

// A webm video of `size` bytes that are not zeros (nothing sparse to skip).
void write_video(const fs::path& p, std::uint64_t size) {
  std::vector<char> block(std::size_t(1) << 20);
  std::mt19937_64 rng(11);
  for (auto& c : block) c = static_cast<char>(rng());
  const char head[] = "\x1A\x45\xDF\xA3\x9F\x42\x86\x81";
  std::copy(head, head + 8, block.begin());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  for (std::uint64_t done = 0; done < size; done += block.size()) out.write(block.data(), std::streamsize(block.size()));
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void drop_media_files(Library& lib) {
  lib.exec("DELETE FROM media");
  fs::remove_all(lib.dbs.media_dir);
}

void BM_ImportAgainstCp(benchmark::State& state) {
  Library lib("import");
  const fs::path source = lib.root / "film.webm", copy = lib.root / "copy.webm";
  write_video(source, kBigFile);
  const std::string cp = "cp '" + source.string() + "' '" + copy.string() + "'";
  double import_s = 0, cp_s = 0, cp_sync_s = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    auto out = lib.call("import_media_paths", {{"paths", {source.string()}}});
    const double took = seconds_since(start);
    if (!out || (*out)[0]["error"] != nullptr) {
      state.SkipWithError(out ? (*out)[0]["error"].get<std::string>().c_str() : out.error().message.c_str());
      break;
    }
    state.SetIterationTime(took);
    import_s += took;

    start = Clock::now();
    if (std::system(cp.c_str()) != 0) state.SkipWithError("cp failed");
    cp_s += seconds_since(start);
    int fd = ::open(copy.c_str(), O_RDONLY);
    (void)::fsync(fd);
    ::close(fd);
    cp_sync_s += seconds_since(start);

    state.PauseTiming();
    drop_media_files(lib);
    fs::remove(copy);
    state.ResumeTiming();
  }
  const double gib = static_cast<double>(state.iterations());
  state.counters["import_MiBps"] = 1024 * gib / import_s;
  state.counters["cp_MiBps"] = 1024 * gib / cp_s;
  state.counters["of_cp_pct"] = 100 * cp_s / import_s;
  state.counters["of_cp_sync_pct"] = 100 * cp_sync_s / import_s;
}
BENCHMARK(BM_ImportAgainstCp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ListMedia10k(benchmark::State& state) {
  Library lib("list");
  lib.add_rows(10000);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto out = lib.call("list_media");
    if (!out) state.SkipWithError(out.error().message.c_str());
    bytes = vl::json_text(*out).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["json_KB"] = static_cast<double>(bytes) / 1e3;
}
BENCHMARK(BM_ListMedia10k)->Unit(benchmark::kMillisecond);

void BM_MediaUsage100kItems(benchmark::State& state) {
  Library lib("usage");
  lib.add_rows(1000);
  // 1,000 events of 100 items; every item plays a picture, a fifth of them show one as background.
  lib.exec(
      "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 1000) "
      "INSERT INTO events (id, name, bg_mode, bg_media) SELECT i, 'Service ' || i, 'media', i FROM k;"
      "WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i < 99999) "
      "INSERT INTO event_items (event_id, position, kind, bg_mode, bg_media, media_id) SELECT i / 100 + 1, i % 100, "
      "'image', CASE WHEN i % 5 = 0 THEN 'media' ELSE 'inherit' END, CASE WHEN i % 5 = 0 THEN (i * 7) % 1000 + 1 END, "
      "i % 1000 + 1 FROM k;");
  std::int64_t id = 0;
  for (auto _ : state) {
    auto out = lib.call("media_usage", {{"id", id % 1000 + 1}});
    if (!out) state.SkipWithError(out.error().message.c_str());
    benchmark::DoNotOptimize(vl::json_text(*out));
    ++id;
  }
}
BENCHMARK(BM_MediaUsage100kItems)->Unit(benchmark::kMicrosecond);

// Each iteration is one list_media asked while the import copies (the import
// starts again whenever it ends); with argument 0, on a quiet library, for the
// same figures without any import.
void BM_ListMediaDuringImport(benchmark::State& state) {
  Library lib("during");
  lib.add_rows(1000);
  const fs::path source = lib.root / "film.webm";
  write_video(source, kBigFile);
  std::atomic<bool> stop{false};
  std::atomic<int> imports{0};
  const bool importing = state.range(0) != 0;
  std::thread importer([&] {
    while (importing && !stop) {
      (void)lib.call("import_media_paths", {{"paths", {source.string()}}});
      ++imports;
      lib.exec("DELETE FROM media WHERE kind='video'");
      for (const auto& e : fs::directory_iterator(lib.dbs.media_dir)) fs::remove(e.path());
    }
  });
  // Until the first copy is under way.
  while (importing && (!fs::exists(lib.dbs.media_dir) || fs::is_empty(lib.dbs.media_dir))) std::this_thread::yield();
  std::vector<double> took_ms;
  for (auto _ : state) {
    auto start = Clock::now();
    auto out = lib.call("list_media");
    const double took = seconds_since(start);
    if (!out) state.SkipWithError(out.error().message.c_str());
    took_ms.push_back(took * 1e3);
    state.SetIterationTime(took);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  stop = true;
  importer.join();
  std::sort(took_ms.begin(), took_ms.end());
  state.counters["p50_ms"] = took_ms[took_ms.size() / 2];
  state.counters["p99_ms"] = took_ms[took_ms.size() * 99 / 100];
  state.counters["worst_ms"] = took_ms.back();
  state.counters["imports"] = imports.load();
}
BENCHMARK(BM_ListMediaDuringImport)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(500);

}  // namespace

BENCHMARK_MAIN();
