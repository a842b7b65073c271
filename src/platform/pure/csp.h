// The content-security policy sent with every page of the app scheme. Scripts
// only from the program's own files (module scripts load, inline script does
// not); pictures also from data: URLs. Pictures, audio and video from file://
// URLs only in a web process whose extension holds them to the media folder
// (a policy cannot name a folder of a host-less scheme; see web_extension/);
// a page of any other process loads no file: address at all.
#pragma once
#include <string>

namespace vl {

inline std::string content_security_policy(bool media_files_guarded) {
  const std::string files = media_files_guarded ? " file:" : "";
  return "default-src 'self'; script-src 'self'; style-src 'self'; font-src 'self'; "
         "img-src 'self' data:" + files + "; media-src 'self'" + files + "; connect-src 'self'; "
         "object-src 'none'; base-uri 'none'; form-action 'none'";
}

}  // namespace vl
