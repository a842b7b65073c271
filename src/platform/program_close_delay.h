// How long a window that closes by itself (an identification overlay) stays.
// Each program links exactly one definition: the release program's
// (release/close_delay.cpp) keeps the delay asked for; the end-to-end test
// program's (tests/support/test_close_delay.cpp) may take a longer one from its
// environment, so that a test on a slow machine sees the window before it goes.
#pragma once
#include <chrono>

namespace vl {

std::chrono::milliseconds program_close_delay(std::chrono::milliseconds asked);

}  // namespace vl
