/*
 * Runs posted tasks on a fixed set of threads that share one locked queue, started in the order
 * they were posted.
 */
#include "core/executor.h"

#include <pthread.h>

#include <algorithm>

namespace vl {

ThreadPool::ThreadPool(std::size_t threads, std::string name) : name_(std::move(name)) {
  // With no threads, posted tasks would wait forever.
  threads = std::max<std::size_t>(threads, 1);
  for (std::size_t i = 0; i < threads; ++i) {
    threads_.emplace_back([this] { run(); });
    // Linux refuses thread names longer than 15 bytes.
    pthread_setname_np(threads_.back().native_handle(), name_.substr(0, 15).c_str());
  }
}

// Must not be called from a pool thread, which would join itself. A second call finds no threads
// and does nothing.
void ThreadPool::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (auto& t : threads_) t.join();
  threads_.clear();
}

void ThreadPool::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  ready_.notify_one();
}

void ThreadPool::run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Empty here means stopping, so queued tasks are finished first.
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    // Tasks catch their own failures; the pool only runs them.
    task();
  }
}

// hardware_concurrency may return 0.
Executor::Executor()
    : Executor(std::max(2u, std::thread::hardware_concurrency()), 8) {}

Executor::Executor(std::size_t workers, std::size_t blocking)
    : workers_(workers, "vl-worker"), blocking_(blocking, "vl-blocking") {}

}  // namespace vl
