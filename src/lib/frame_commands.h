#pragma once
#include <string>
#include <string_view>

#include "lib/command.h"

namespace vl {

void register_frame_commands(CommandRegistry& registry);

// The pieces of the log commands, exposed for tests.
std::string frontend_error_line(std::string_view message, const std::optional<std::string>& source);
std::string read_log_text();

}  // namespace vl
