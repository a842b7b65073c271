// The user script that defines `window.vesperlumen` in every page, before the
// page's own scripts run.
#pragma once
#include <string>
#include <string_view>

namespace vl {

// The name of the script message handler the page object posts to.
inline constexpr const char* kBridgeChannel = "vesperlumen";

// `successor`: the page loads behind its window's shown page to take its place
// (WindowRegistry::renew); the page object's `successor` is then true.
std::string page_object_script(std::string_view label, bool successor);

}  // namespace vl
