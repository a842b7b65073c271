// Fixed thread pools: one for command tasks, one for blocking work.
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vl {

class ThreadPool {
 public:
  ThreadPool(std::size_t threads, std::string name);
  ~ThreadPool() { stop(); }

  // Finishes queued work, then joins; later posts never run.
  void stop();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  void post(std::function<void()> task);

 private:
  void run();
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
  std::string name_;
};

class Executor {
 public:
  Executor();
  Executor(std::size_t workers, std::size_t blocking);
  void spawn(std::function<void()> task) { workers_.post(std::move(task)); }
  void spawn_blocking(std::function<void()> task) { blocking_.post(std::move(task)); }
  void stop() {
    workers_.stop();
    blocking_.stop();
  }

 private:
  ThreadPool workers_;
  ThreadPool blocking_;
};

}  // namespace vl
