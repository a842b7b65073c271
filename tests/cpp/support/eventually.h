// Waiting for a condition that another thread or process makes true. The limit
// only bounds a hang: a test never depends on how soon the condition holds.
#pragma once
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace vl::testing {

inline bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::minutes(2)) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Whether the thread (a gettid() of this process) is asleep in the kernel, as one
// waiting for a lock is, rather than running.
inline bool thread_sleeps(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string line;
  std::getline(stat, line);
  auto name_end = line.rfind(')');  // the state follows the name in parentheses
  return name_end != std::string::npos && name_end + 2 < line.size() && line[name_end + 2] == 'S';
}

}  // namespace vl::testing
