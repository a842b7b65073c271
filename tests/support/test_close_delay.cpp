// The end-to-end test program keeps windows that close by themselves open for
// the time its environment names. Only the test program links this unit.
//   VL_TEST_CLOSE_DELAY_MS  milliseconds, a whole number above zero
#include <cstdlib>
#include <string>

#include "platform/program_close_delay.h"

namespace vl {

std::chrono::milliseconds program_close_delay(std::chrono::milliseconds asked) {
  const char* value = std::getenv("VL_TEST_CLOSE_DELAY_MS");
  if (!value || !*value) return asked;
  char* end = nullptr;
  long long ms = std::strtoll(value, &end, 10);
  return *end == '\0' && ms > 0 ? std::chrono::milliseconds(ms) : asked;
}

}  // namespace vl
