// Per-iteration timings of a benchmark, reported as percentiles.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <type_traits>
#include <vector>

namespace vl::bench {

// The thread's own processor time: on a machine shared with other work the wall
// time also counts the waits for a processor.
inline double thread_cpu_us() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Runs body once per iteration and reports p50, p95 and p99 in microseconds, of
// the wall time and of the processor time. What body returns is freed outside.
template <class Fn>
void timed(benchmark::State& state, Fn&& body) {
  std::vector<double> us, cpu;
  std::size_t i = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    double c0 = thread_cpu_us();
    auto done = [&] {
      cpu.push_back(thread_cpu_us() - c0);
      us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    };
    if constexpr (std::is_void_v<decltype(body(i))>) {
      body(i++);
      done();
    } else {
      auto kept = body(i++);
      done();
    }
  }
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  std::sort(cpu.begin(), cpu.end());
  auto at = [](const std::vector<double>& v, double q) {
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
  };
  state.counters["p50_us"] = at(us, 0.50);
  state.counters["p95_us"] = at(us, 0.95);
  state.counters["p99_us"] = at(us, 0.99);
  state.counters["cpu_p50_us"] = at(cpu, 0.50);
  state.counters["cpu_p95_us"] = at(cpu, 0.95);
}

}  // namespace vl::bench
