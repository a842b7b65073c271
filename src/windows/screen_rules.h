// Rules of the output screens that need no desktop: which labels are output
// windows, how monitors are described, where an identification overlay goes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace vl::windows {

inline constexpr std::string_view kStreamLabel = "out-stream";
inline constexpr std::string_view kOutputTitle = "VesperLumen Output";
inline constexpr std::string_view kStreamTitle = "VesperLumen Stream";
inline constexpr std::string_view kInvalidScreenName = "Invalid screen name.";
inline constexpr std::string_view kScreenGone = "That screen is not connected any more. Refresh the list.";
inline constexpr std::string_view kScreenClosedEvent = "screen:closed";
// Sent to every window once the monitors changed (one connected, removed or moved).
inline constexpr std::string_view kMonitorsChangedEvent = "screen:monitors-changed";

// "out-stream", or "out-" followed by one or more ASCII digits.
bool is_output_label(std::string_view label);

// "id-" followed by the monitor's index.
std::string overlay_label(std::size_t index);

// A monitor as the system reports it, in physical pixels.
struct Monitor {
  std::optional<std::string> name;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
};

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const Point&) const = default;
};

struct MonitorInfo {
  std::uint64_t index = 0;
  std::string name;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool primary = false;
};

// The list the page sees: unnamed monitors become "Display {index + 1}"; every
// monitor at the primary monitor's position is primary (mirrored ones too).
std::vector<MonitorInfo> describe_monitors(const std::vector<Monitor>& monitors, std::optional<Point> primary);

OJson to_json(const MonitorInfo& m);
OJson to_json(const std::vector<MonitorInfo>& list);

// The first monitor whose top-left corner is exactly (x, y), or none.
std::optional<std::size_t> monitor_at(const std::vector<Monitor>& monitors, std::int32_t x, std::int32_t y);

// An output window and the top-left corner of the monitor it was put on.
struct PlacedOutput {
  std::string label;
  Point at;
};

// The monitor output windows (not the stream window, an ordinary window) whose
// monitor is gone: no monitor has its top-left corner there any more, the same
// rule that refuses to open a screen there.
std::vector<std::string> outputs_without_monitor(const std::vector<PlacedOutput>& placed,
                                                 const std::vector<Monitor>& monitors);

struct Rect {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const Rect&) const = default;
};

// A third of the monitor each way, centred on it.
Rect overlay_rect(const Monitor& m);

}  // namespace vl::windows
