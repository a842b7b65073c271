#include "platform/threading/main_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

namespace vl {
namespace {

// At the program's end no main loop runs, yet commands still finishing hand
// their answers and window calls to the main thread: those must wait for it,
// never run on the thread that handed them over.
TEST(MainThread, WorkHandedOverWhileNoLoopRunsWaitsForTheMainThreadAtTheEnd) {
  mark_main_thread();
  const auto main_id = std::this_thread::get_id();
  std::atomic<bool> ran{false};
  std::atomic<bool> ran_on_main{false};
  std::latch handed(1);
  std::thread pool([&] {
    run_on_main([&] {
      ran_on_main = std::this_thread::get_id() == main_id;
      ran = true;
    });
    handed.count_down();
  });
  handed.wait();
  EXPECT_FALSE(ran) << "ran on the thread that handed it over";
  finish_serving_main([&] { pool.join(); });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(ran_on_main);
}

// A command that waits for the main thread's answer must not hold up the end,
// which waits for that command.
TEST(MainThread, TheEndAnswersTasksThatWaitForTheMainThread) {
  mark_main_thread();
  std::atomic<int> answer{0};
  std::thread pool([&] {
    for (int i = 0; i < 50; ++i) answer += run_on_main_sync([] { return on_main_thread() ? 1 : -1000; });
  });
  finish_serving_main([&] { pool.join(); });
  EXPECT_EQ(answer, 50);
}

}  // namespace
}  // namespace vl
