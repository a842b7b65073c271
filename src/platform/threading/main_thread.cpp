#include "platform/threading/main_thread.h"

#include <glib.h>

#include <atomic>
#include <thread>

namespace vl {
namespace {

std::atomic<std::thread::id> main_thread_id{};

}  // namespace

void mark_main_thread() { main_thread_id = std::this_thread::get_id(); }

bool on_main_thread() { return std::this_thread::get_id() == main_thread_id.load(); }

void run_on_main(std::function<void()> fn) {
  if (on_main_thread()) return fn();
  // Queued even when the loop is not running: glib would otherwise run it on
  // the calling thread once the main thread has let go of its context (at the end).
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(fn)), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  g_source_attach(source, nullptr);
  g_source_unref(source);
}

void finish_serving_main(const std::function<void()>& finish) {
  std::atomic<bool> done{false};
  std::thread finisher([&] {
    finish();
    done = true;
    g_main_context_wakeup(nullptr);
  });
  while (!done) g_main_context_iteration(nullptr, TRUE);
  finisher.join();
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

}  // namespace vl
