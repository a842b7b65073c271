// A page may load file: addresses only in a web process whose extension holds
// them to the media folder (see web_extension/). The extension tells the view
// so before the page asks for its document; the app scheme then answers with
// the policy that allows file: media. A view whose process never said so (no
// web-extensions folder beside the program, an extension that did not load,
// another media folder) gets the policy without file: at all, and the log says
// why. A crashed web process's successor has to say it again.
#pragma once
#include <webkit2/webkit2.h>

#include <filesystem>

namespace vl {

class WindowRegistry;

void watch_media_guard(WindowRegistry& windows, const std::filesystem::path& media_dir);

bool media_files_guarded(WebKitWebView* view);

}  // namespace vl
