/*
 * Checks when a guarded value becomes poisoned: an exception that leaves the scope holding the
 * lock does it, and from then on every attempt to lock gives an empty result instead of the value.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/guarded.h"

namespace vl {
namespace {

TEST(Guarded, AFailureWhileHoldingPoisonsForGood) {
  Guarded<int> g(1);
  {
    auto lock = g.lock();
    ASSERT_TRUE(lock);
    **lock = 2;
  }
  EXPECT_FALSE(g.poisoned());
  try {
    auto lock = g.lock();
    throw std::runtime_error("task failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(g.poisoned());
  EXPECT_FALSE(g.lock());
  EXPECT_FALSE(g.lock());  // the lock is released each time, so no deadlock
}

TEST(Guarded, AnExceptionCaughtInsideDoesNotPoison) {
  Guarded<int> g(0);
  {
    // The exception is caught while the lock is still held, so the lock's own scope ends normally.
    auto lock = g.lock();
    try {
      throw std::runtime_error("handled");
    } catch (...) {
    }
  }
  EXPECT_TRUE(g.lock());
}

TEST(SharedGuarded, OnlyTheWriteSidePoisons) {
  SharedGuarded<int> g(0);
  try {
    auto r = g.read();
    throw std::runtime_error("reader failed");
  } catch (...) {
  }
  EXPECT_TRUE(g.write());
  try {
    auto w = g.write();
    throw std::runtime_error("writer failed");
  } catch (...) {
  }
  // A failed writer shuts out readers too, as it may have left the value half changed.
  EXPECT_FALSE(g.read());
  EXPECT_FALSE(g.write());
}

TEST(Guarded, PoisonedMessage) { EXPECT_STREQ(kPoisonedLock, "poisoned lock: another task failed inside"); }

}  // namespace
}  // namespace vl
