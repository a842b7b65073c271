// The content-security policy sent with every page of the app scheme. Scripts
// only from the program's own files (module scripts load, inline script does
// not); pictures also from data: URLs; pictures, audio and video from file://
// URLs, which the bridge hands out only for files inside the media folder and
// the web processes load only for those (a policy cannot name a folder of a
// host-less scheme; see web_extension/).
#pragma once
#include <string_view>

namespace vl {

inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self'; font-src 'self'; "
    "img-src 'self' data: file:; media-src 'self' file:; connect-src 'self'; "
    "object-src 'none'; base-uri 'none'; form-action 'none'";

}  // namespace vl
