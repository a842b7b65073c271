#pragma once
#include <string>
#include <string_view>

#include "lib/command.h"
#include "lib/update_check.h"

namespace vl {

// SITE is the maker's web site of the update check and the download links.
void register_frame_commands(CommandRegistry& registry, UpdateSite site = release_update_site());

// The pieces of the log commands, exposed for tests.
std::string frontend_error_line(std::string_view message, const std::optional<std::string>& source);
std::string read_log_text();

}  // namespace vl
