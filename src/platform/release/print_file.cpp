/*
 * Names no print file: callers get an empty optional.
 */
#include "platform/program_print.h"

namespace vl {

std::optional<std::filesystem::path> program_print_file() { return std::nullopt; }

}  // namespace vl
