// Every GTK and WebKit call happens on the main thread. Pool threads hand work
// over with these.
#pragma once
#include <functional>
#include <future>
#include <type_traits>

namespace vl {

// Once at start, on the thread that runs the GTK main loop.
void mark_main_thread();
bool on_main_thread();

// Runs fn on the GTK main thread: at once when called there, else queued.
void run_on_main(std::function<void()> fn);

// After the main loop has ended: runs `finish` (which waits for the other
// threads' work) while the main thread still serves what they hand it, so
// none of them waits for it forever and none touches GTK itself.
void finish_serving_main(const std::function<void()>& finish);

// Runs fn on the main thread and waits for its result. Safe to call from the
// main thread itself (runs inline). Do not call from a pool thread while the
// main thread waits on that same pool.
template <class F>
auto run_on_main_sync(F fn) -> std::invoke_result_t<F> {
  using R = std::invoke_result_t<F>;
  std::packaged_task<R()> task(std::move(fn));
  auto result = task.get_future();
  run_on_main([&task] { task(); });
  return result.get();
}

}  // namespace vl
