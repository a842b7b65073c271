// What each window may do through the page bridge, decided by the native label
// of the web view that sent the message (never by anything in the message).
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace vl {

// "*" matches any run of characters (also none); every other character itself.
bool label_matches(std::string_view pattern, std::string_view label);

// A program command by name. "main" may call every name (unknown names then
// get the dispatcher's answer); "out-*" only close_all_screens.
bool may_call_command(std::string_view label, std::string_view command);
// Emit to all, emit to one label, listen and stop listening.
bool may_use_events(std::string_view label);
// Where an event that the window sends goes: nullopt for every window, or the
// one label. "main" sends any event to one window or to all; "out-*" only
// "output:ready", "output:video-state" and "output:painted", and only to "main" (its "to every
// window" reaches "main" alone). Fails with the message the page gets.
Result<std::optional<std::string>> event_target(std::string_view label, std::string_view event,
                                                std::optional<std::string_view> target);
// The native open-file and save-file dialogs.
bool may_use_dialogs(std::string_view label);
// Turning a media-folder path into a URL the page may load.
bool may_use_media_urls(std::string_view label);
// Ending the program (the control page, once the operator confirmed).
bool may_quit(std::string_view label);
// Loading a fresh copy of the window's own page to take its place (the output windows).
bool may_renew(std::string_view label);

}  // namespace vl
