#include "platform/pure/key_press_count.h"

#include <gtest/gtest.h>

namespace vl {
namespace {

TEST(KeyPressCount, APressHandedBackByTheEngineCountsOnce) {
  KeyPressCount keys;
  keys.saw(1000, 64, 0);  // Alt, which the page does not use
  keys.saw(1010, 38, 8);  // Alt+a
  keys.saw(1000, 64, 0);  // Alt again: the engine's copy of the first press
  keys.saw(1010, 38, 8);
  EXPECT_EQ(keys.count(), 2u);
  keys.saw(1020, 38, 8);  // the key held down: a new press at a new time
  keys.saw(1020, 38, 0);  // same time, other modifiers: another press
  keys.saw(1020, 39, 8);  // same time, other key
  EXPECT_EQ(keys.count(), 5u);
}

TEST(KeyPressCount, PressesWithoutATimeAreEachNew) {
  KeyPressCount keys;
  for (int i = 0; i < 3; ++i) keys.saw(0, 38, 0);
  EXPECT_EQ(keys.count(), 3u);
}

TEST(KeyPressCount, AResetForgetsThePressesAndTheCount) {
  KeyPressCount keys;
  keys.saw(1000, 38, 0);
  keys.reset();
  EXPECT_EQ(keys.count(), 0u);
  keys.saw(1000, 38, 0);  // a new page: the same press is new to it
  EXPECT_EQ(keys.count(), 1u);
}

TEST(KeyPressCount, ACopyArrivingAfterManyQueuedPressesIsStillKnown) {
  KeyPressCount keys;
  for (std::uint32_t t = 1; t <= 200; ++t) keys.saw(t, 38, 0);
  keys.saw(1, 38, 0);
  EXPECT_EQ(keys.count(), 200u);
}

}  // namespace
}  // namespace vl
