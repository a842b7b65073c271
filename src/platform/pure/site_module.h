// The page module that tells the pages the name of the maker's web site, as the
// update check's messages name it. The app scheme answers it from the program's
// own endpoints, so a page never shows a site other than the one the program asks.
#pragma once
#include <string>
#include <string_view>

namespace vl {

inline constexpr std::string_view kSiteModuleKey = "/js/site.js";

// "export const SITE = \"host\";" with the host as a JSON string.
std::string site_module(std::string_view host);

}  // namespace vl
