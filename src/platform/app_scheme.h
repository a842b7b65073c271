// The app scheme: the embedded front-end files, served with their content type
// and the content-security policy. Registered as secure, CORS-enabled and local
// (local pages may show file:// media).
#pragma once
#include <webkit2/webkit2.h>

namespace vl {

void register_app_scheme(WebKitWebContext* context);

}  // namespace vl
