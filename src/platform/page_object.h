// The user script that defines `window.vesperlumen` in every page, before the
// page's own scripts run.
#pragma once
#include <string>
#include <string_view>

namespace vl {

// The name of the script message handler the page object posts to.
inline constexpr const char* kBridgeChannel = "vesperlumen";

std::string page_object_script(std::string_view label);

}  // namespace vl
