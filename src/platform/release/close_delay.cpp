/*
 * Hands back the asked delay unchanged, so close_later waits exactly that.
 */
#include "platform/program_close_delay.h"

namespace vl {

std::chrono::milliseconds program_close_delay(std::chrono::milliseconds asked) { return asked; }

}  // namespace vl
