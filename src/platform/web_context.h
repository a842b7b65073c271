// The one web context of all windows: persistent site data under APP (local
// storage survives restarts), the app scheme for the embedded pages, the web
// process extension that allows file: loads of the media folder only, and, when
// asked for, automation by WebKitWebDriver. SITE_HOST is the maker's web site
// the pages name.
#pragma once
#include <webkit2/webkit2.h>

#include <filesystem>
#include <string_view>

namespace vl {

class WindowRegistry;

WebKitWebContext* create_web_context(const std::filesystem::path& app_dir, const std::filesystem::path& media_dir,
                                     std::string_view site_host);

// With --automation: lets WebKitWebDriver start a session, which then drives
// the control window's view. The session reports the application name
// "vesperlumen", which WebDriver clients give as browserName.
void enable_automation(WebKitWebContext* context, WindowRegistry& windows);

}  // namespace vl
