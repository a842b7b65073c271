// The app scheme: the embedded front-end files, served with their content type
// and the content-security policy. Registered as secure, CORS-enabled and local
// (local pages may show file:// media). It also answers js/site.js with the name
// of the maker's web site the program uses.
#pragma once
#include <webkit2/webkit2.h>

#include <string_view>

namespace vl {

void register_app_scheme(WebKitWebContext* context, std::string_view site_host);

}  // namespace vl
