// Back end and pages to pages: an event reaches the windows that listen to it,
// on the main thread, with its JSON payload passed as a function argument.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace vl {

class WindowRegistry;

// Main thread only. `target`: one window by label (nothing happens when it is
// not open), or every window. `sender`: the label of the window that emitted
// it, as its native view is known to the bridge; empty for the back end's own.
void deliver_event(WindowRegistry& windows, std::optional<std::string_view> target, std::string_view event,
                   const std::string& payload_json, std::string_view sender = {});

// Event names: 1 to 128 of A-Z a-z 0-9 and - _ : / .
bool valid_event_name(std::string_view name);

}  // namespace vl
