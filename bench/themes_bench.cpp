// What saving a theme costs before it reaches the database: validation plus the
// JSON text, on the largest built-in theme. Target: under 50 µs. The whole
// update_theme command on a store file, its durable commit included, beside one
// bare fsync of a small file: the commit should cost about one fsync.
// A theme file with 20 pictures of 5 MB, written and read back, beside a plain
// copy of the same bytes (target: within 2x of the copy; the peak memory of one
// export or import under 1.5x the file's size). The system font scan: under 50 ms.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "app/setup.h"
#include "core/sqlite.h"
#include "events/events_migration.h"
#include "lib/command.h"
#include "lib/dbs.h"
#include "null_host.h"
#include "themes/builtin_themes.h"
#include "themes/system_fonts.h"
#include "themes/theme_commands.h"
#include "themes/theme_export.h"
#include "themes/theme_import.h"
#include "themes/theme_json.h"
#include "themes/theme_store.h"
#include "themes/theme_validate.h"

namespace {

const vl::themes::Theme& largest_builtin() {
  const vl::themes::Theme* largest = nullptr;
  std::size_t size = 0;
  for (const auto& b : vl::themes::builtin_themes()) {
    std::size_t n = vl::themes::serialize_theme(b.theme).size();
    if (n > size) size = n, largest = &b.theme;
  }
  return *largest;
}

void BM_ValidateAndSerializeLargestBuiltin(benchmark::State& state) {
  const auto& theme = largest_builtin();
  for (auto _ : state) {
    auto checked = vl::themes::validate_theme(theme);
    if (!checked) state.SkipWithError(checked.error().message.c_str());
    std::string text = vl::themes::serialize_theme(*checked);
    benchmark::DoNotOptimize(text);
  }
  state.counters["json_bytes"] = static_cast<double>(vl::themes::serialize_theme(theme).size());
}
BENCHMARK(BM_ValidateAndSerializeLargestBuiltin)->Unit(benchmark::kMicrosecond);

void BM_ReadLargestBuiltin(benchmark::State& state) {
  const std::string text = vl::themes::serialize_theme(largest_builtin());
  for (auto _ : state) {
    auto theme = vl::themes::deserialize_theme_text(text);
    benchmark::DoNotOptimize(theme);
  }
}
BENCHMARK(BM_ReadLargestBuiltin)->Unit(benchmark::kMicrosecond);

namespace fs = std::filesystem;
constexpr int kPictures = 20;
constexpr std::size_t kPictureBytes = 5'000'000;

// A profile under a fresh folder: the events store and its media folder.
struct Profile {
  fs::path root;
  vl::Dbs dbs;

  explicit Profile(const std::string& name)
      : root(fs::temp_directory_path() / ("vl-bench-" + std::to_string(::getpid()) + "-" + name)) {
    fs::remove_all(root);
    fs::create_directories(root / "media");
    auto conn = vl::sqlite::Connection::open(root / "events.db").value();
    (void)vl::events::migrate_events_db(conn);
    (void)conn.exec(vl::kEventsStoreJournal);
    *dbs.events_db.lock().value() = std::move(conn);
    dbs.media_dir = root / "media";
  }
  ~Profile() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

// update_theme as the page sends it: the largest built-in theme, one field
// changed each time, on the events store of a fresh profile.
void BM_UpdateThemeCommand(benchmark::State& state) {
  Profile profile("update");
  vl::CommandRegistry registry;
  vl::themes::register_theme_commands(registry);
  const auto* entry = registry.find("update_theme");
  vl::bench::NullHost host;
  const auto& theme = largest_builtin();
  std::int64_t id = 0;
  {
    auto db = profile.dbs.events_db.lock().value();
    id = vl::themes::insert_theme(*db, "Largest", theme).value();
  }
  vl::Json args = {{"id", id}, {"name", "Largest"}, {"theme", vl::Json::parse(vl::themes::serialize_theme(theme))}};
  int round = 0;
  for (auto _ : state) {
    args["theme"]["layers"][0]["x"] = (++round % 2) ? 1.0 : 2.0;
    vl::CommandCall call(vl::Invocation{"update_theme", "main", args, std::nullopt, {}}, &profile.dbs, &host);
    auto done = vl::run_command(entry->body, call);
    if (!done) state.SkipWithError(done.error().message.c_str());
  }
}
BENCHMARK(BM_UpdateThemeCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor for a durable save: one write and fsync of a small file.
void BM_OneFsync(benchmark::State& state) {
  Profile profile("fsync");
  const std::string text(8192, 'x');
  const fs::path path = profile.root / "one.txt";
  for (auto _ : state) {
    FILE* file = std::fopen(path.c_str(), "w");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fflush(file);
    ::fsync(::fileno(file));
    std::fclose(file);
  }
}
BENCHMARK(BM_OneFsync)->Unit(benchmark::kMillisecond)->UseRealTime();

// A theme in `profile` with 20 picture layers, each its own 5 MB picture.
std::int64_t picture_theme(Profile& profile) {
  std::mt19937 random(7);
  vl::themes::Theme theme = vl::themes::default_theme();
  auto db = profile.dbs.events_db.lock().value();
  for (int i = 0; i < kPictures; ++i) {
    std::string bytes(kPictureBytes, '\0');
    for (auto& b : bytes) b = static_cast<char>(random());
    bytes.replace(0, 8, "\x89PNG\r\n\x1a\n");
    const std::string file = std::to_string(i + 1) + ".png";
    std::ofstream(profile.dbs.media_dir / file, std::ios::binary).write(bytes.data(), bytes.size());
    auto st = db->prepare("INSERT INTO media (kind, name, file, bytes) VALUES ('image', ?1, ?2, ?3)").value();
    st.bind_all("Picture " + std::to_string(i), file, static_cast<std::int64_t>(bytes.size()));
    (void)st.run();
    vl::themes::Layer layer;
    layer.id = "p" + std::to_string(i);
    layer.kind = "image";
    layer.media_id = db->last_insert_rowid();
    theme.layers.push_back(layer);
  }
  return vl::themes::insert_theme(*db, "Pictures", theme).value();
}

// The largest resident size of a child that runs `body` once, in bytes.
double peak_bytes_of(const std::function<void()>& body) {
  pid_t child = ::fork();
  if (child == 0) {
    body();
    ::_exit(0);
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

void BM_CopyOfTheSameBytes(benchmark::State& state) {
  Profile profile("copy");
  picture_theme(profile);
  for (auto _ : state) {
    for (int i = 0; i < kPictures; ++i) {
      const std::string file = std::to_string(i + 1) + ".png";
      fs::copy_file(profile.dbs.media_dir / file, profile.root / file, fs::copy_options::overwrite_existing);
    }
  }
}
BENCHMARK(BM_CopyOfTheSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportTwentyPictures(benchmark::State& state) {
  Profile profile("export");
  const auto id = picture_theme(profile);
  const std::string path = (profile.root / "out.vltheme").string();
  for (auto _ : state) {
    auto done = vl::themes::export_theme_file(profile.dbs, id, path);
    if (!done) state.SkipWithError(done.error().message.c_str());
  }
  const double size = static_cast<double>(fs::file_size(path));
  state.counters["peak_rss_per_file_size"] =
      peak_bytes_of([&] { (void)vl::themes::export_theme_file(profile.dbs, id, path); }) / size;
}
BENCHMARK(BM_ExportTwentyPictures)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportTwentyPictures(benchmark::State& state) {
  Profile source("import-source");
  const std::string path = (source.root / "in.vltheme").string();
  (void)vl::themes::export_theme_file(source.dbs, picture_theme(source), path);
  Profile target("import");
  for (auto _ : state) {
    auto done = vl::themes::import_theme_file(target.dbs, path);
    if (!done) state.SkipWithError(done.error().message.c_str());
  }
  const double size = static_cast<double>(fs::file_size(path));
  state.counters["peak_rss_per_file_size"] =
      peak_bytes_of([&] { (void)vl::themes::import_theme_file(target.dbs, path); }) / size;
}
BENCHMARK(BM_ImportTwentyPictures)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScanSystemFonts(benchmark::State& state) {
  for (auto _ : state) {
    auto fonts = vl::themes::scan_system_fonts();
    benchmark::DoNotOptimize(fonts);
    state.counters["families"] = static_cast<double>(fonts.size());
  }
}
BENCHMARK(BM_ScanSystemFonts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
