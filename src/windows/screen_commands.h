// The output-screen commands and the hook that reports closed output windows.
#pragma once
#include <chrono>
#include <string_view>

#include "lib/command.h"
#include "lib/host.h"
#include "windows/screen_backend.h"

namespace vl::windows {

inline constexpr std::chrono::milliseconds kIdentifyDuration{2500};

Result<OJson> list_monitors(ScreenBackend& screens);
Result<OJson> open_screen(ScreenBackend& screens, std::string_view label, std::int32_t x, std::int32_t y);
Result<OJson> close_screen(ScreenBackend& screens, std::string_view label);
Result<OJson> close_all_screens(ScreenBackend& screens);
Result<OJson> identify_screens(ScreenBackend& screens);
Result<OJson> open_stream_window(ScreenBackend& screens);

enum class WindowEvent { Destroyed, Other };

// Sends "screen:closed" with the label to every window when an output or stream
// window has been destroyed; every other window and event is ignored.
void on_output_window_event(std::string_view label, WindowEvent event, Host& host);

// Adds the six screen commands; `screens` must outlive the registry's use.
void register_screen_commands(CommandRegistry& registry, ScreenBackend& screens);

}  // namespace vl::windows
