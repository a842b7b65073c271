// What saving a theme costs before it reaches the database: validation plus the
// JSON text, on the largest built-in theme. Target: under 50 µs.
#include <benchmark/benchmark.h>

#include "themes/builtin_themes.h"
#include "themes/theme_json.h"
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

}  // namespace

BENCHMARK_MAIN();
