#include "core/executor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>

namespace vl {
namespace {

// The program's end stops the pools while commands may still be queued: what
// was queued finishes (a save among it), a task posted afterwards never runs.
TEST(ThreadPool, StopFinishesQueuedWorkAndLaterPostsNeverRun) {
  ThreadPool pool(1, "test-pool");
  std::latch release(1);
  std::atomic<int> ran{0};
  pool.post([&] { release.wait(); ++ran; });  // holds the one thread while more queue up
  for (int i = 0; i < 20; ++i) pool.post([&] { ++ran; });
  release.count_down();
  pool.stop();
  EXPECT_EQ(ran, 21);
  pool.post([&] { ++ran; });
  pool.stop();  // a second stop waits for nothing
  EXPECT_EQ(ran, 21);
}

}  // namespace
}  // namespace vl
