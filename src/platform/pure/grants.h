// What each window may do through the page bridge, decided by the native label
// of the web view that sent the message (never by anything in the message).
#pragma once
#include <string_view>

namespace vl {

// "*" matches any run of characters (also none); every other character itself.
bool label_matches(std::string_view pattern, std::string_view label);

// A program command by name. "main" may call every name (unknown names then
// get the dispatcher's answer); "out-*" only close_all_screens.
bool may_call_command(std::string_view label, std::string_view command);
// Emit to all, emit to one label, listen and stop listening.
bool may_use_events(std::string_view label);
// The native open-file and save-file dialogs.
bool may_use_dialogs(std::string_view label);
// Turning a media-folder path into a URL the page may load.
bool may_use_media_urls(std::string_view label);

}  // namespace vl
