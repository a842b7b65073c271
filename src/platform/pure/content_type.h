// Content types of served files by extension. WebKit refuses module scripts
// that are not sent as JavaScript, so this is a fixed table, not a sniffer.
#pragma once
#include <string_view>

namespace vl {

std::string_view content_type_for(std::string_view path);

}  // namespace vl
