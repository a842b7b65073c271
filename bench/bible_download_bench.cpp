// A Bible download over loopback: a generated Bible file of almost 200 MiB,
// served by the local HTTPS test server, fetched once by the curl program and
// then downloaded and installed by download_bible, in the same run. Reports the
// wall times and their ratio, the program's peak memory above its idle size
// during the download, and the number of progress events.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "bible/bible_download.h"
#include "core/sqlite.h"
#include "lib/dbs.h"
#include "null_host.h"
#include "support/https_server.h"

namespace fs = std::filesystem;
using namespace vl;

namespace {

constexpr std::uint64_t kTargetBytes = 195ull * 1024 * 1024;  // under the 200 MiB cap with the pages it ends on

class CountingHost : public bench::NullHost {
 public:
  void emit(std::string_view event, const Json&) override {
    if (event == "bible:progress") ++events;
  }
  std::atomic<int> events = 0;
};

// Verses of 4,000 bytes until the file has the target size.
bool write_big_bible(const fs::path& path) {
  fs::remove(path);
  auto db = sqlite::Connection::open(path);
  if (!db) return false;
  if (!db->exec("PRAGMA synchronous=OFF; PRAGMA journal_mode=OFF;"
                "CREATE TABLE meta (title, abbreviation, language, revision);"
                "INSERT INTO meta VALUES ('Big Bible', 'BIG', 'English', 1);"
                "CREATE TABLE books (book_id INTEGER PRIMARY KEY, usfm, short_name, long_name, chapters);"
                "INSERT INTO books VALUES (1, 'PSA', 'Psalms', NULL, 150);"
                "CREATE TABLE verses (verseid, book, chapter, versetexts, canon_order INTEGER);"
                "BEGIN"))
    return false;
  auto st = db->prepare("INSERT INTO verses VALUES (?, 'PSA', ?, ?, ?)");
  if (!st) return false;
  std::string text(4000, 'a');
  const std::uint64_t rows = kTargetBytes / 4100;
  for (std::uint64_t n = 0; n < rows; ++n) {
    for (std::size_t i = 0; i < 16; ++i) text[i] = static_cast<char>('a' + (n >> (i * 2) & 3));
    auto chapter = static_cast<std::int64_t>(n / 200 + 1);
    st->reset();
    st->bind_all("PSA." + std::to_string(chapter) + "." + std::to_string(n % 200 + 1), chapter, text,
                 static_cast<std::int64_t>(n + 1));
    if (!st->run()) return false;
  }
  return static_cast<bool>(db->exec("COMMIT; PRAGMA journal_mode=DELETE;"));
}

// The resident size and its peak since the last reset, in kB.
std::uint64_t status_kb(const std::string& key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with(key + ":")) return std::stoull(line.substr(key.size() + 1));
  return 0;
}
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The curl program fetching the same file to disk; its wall time in seconds, or -1.
double curl_seconds(const std::string& url, const std::string& ca, const fs::path& out) {
  std::string ca_arg = ca, out_arg = out.string(), url_arg = url;
  char* argv[] = {const_cast<char*>("curl"), const_cast<char*>("-sSf"), const_cast<char*>("--cacert"), ca_arg.data(),
                  const_cast<char*>("-o"), out_arg.data(), url_arg.data(), nullptr};
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (::posix_spawnp(&pid, "curl", nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  double s = seconds_since(t0);
  fs::remove(out);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

void BM_DownloadBible(benchmark::State& state) {
  fs::path dir = fs::temp_directory_path() / ("vl-download-bench-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "served");
  fs::path file = dir / "served" / "big.sqlite";
  if (!write_big_bible(file)) {
    state.SkipWithError("could not write the generated Bible");
    return;
  }
  testing::HttpsServer server;
  std::string url = server.url("/files/big.sqlite", "www.localhost");
  Json entry = {{"title", "Big Bible"}, {"language", "English"}, {"downloadable", true}, {"download_url", url}};
  server.set_routes({{"/v1/bibles", {{"body", Json::array({entry}).dump()}}},
                     {"/files/big.sqlite", {{"file", file.string()}}}});

  bible::BibleDownloadConfig config;
  config.site.api_prefix = server.url("/");
  config.site.download_prefix = server.url("/", "www.localhost");
  config.site.ca_file = server.ca_file();

  double program = 0, curl = 0, peak_mb = 0;
  int events = 0;
  for (auto _ : state) {
    curl += curl_seconds(url, server.ca_file(), dir / "curl.out");
    Dbs dbs;
    dbs.bibles_dir = dir / "bibles";
    dbs.search_dir = dir / "search";
    CountingHost host;
    reset_peak();
    std::uint64_t idle = status_kb("VmRSS");
    auto t0 = std::chrono::steady_clock::now();
    auto done = bible::download_bible(dbs, host, config, "big");
    double s = seconds_since(t0);
    peak_mb = std::max(peak_mb, static_cast<double>(status_kb("VmHWM") - idle) / 1024.0);
    state.SetIterationTime(s);
    program += s;
    events = host.events;
    if (!done) {
      state.SkipWithError(done.error().message.c_str());
      break;
    }
    (void)bible::remove_bible(dbs, "big");
  }
  auto n = static_cast<double>(state.iterations());
  state.counters["file_MiB"] = static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0);
  state.counters["program_s"] = program / n;
  state.counters["curl_s"] = curl / n;
  state.counters["ratio_to_curl"] = curl > 0 ? program / curl : 0;
  state.counters["peak_MB_above_idle"] = peak_mb;
  state.counters["progress_events"] = events;
  fs::remove_all(dir);
}
BENCHMARK(BM_DownloadBible)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
