// The app scheme: the embedded front-end files, served with their content type
// and the content-security policy. Registered as secure, CORS-enabled and local
// (local pages may show file:// media, see media_guard.h). It also answers js/site.js with the name
// of the maker's web site the program uses, /media-file/{name} with that
// file of the media folder and /media-preview/{name} with that picture shrunk
// for its thumbnail.
#pragma once
#include <webkit2/webkit2.h>

#include <filesystem>
#include <string_view>

namespace vl {

void register_app_scheme(WebKitWebContext* context, std::string_view site_host, const std::filesystem::path& media_dir);

}  // namespace vl
