/*
 * Works on plain monitor and window values and keeps no state between calls. monitor_at holds the
 * one position test, an exact match of top-left corners; outputs_without_monitor combines it with
 * is_output_label to find the windows left behind. The to_json pair turns what describe_monitors
 * builds into the page's array.
 */
#include "windows/screen_rules.h"

namespace vl::windows {

bool is_output_label(std::string_view label) {
  if (label == kStreamLabel) return true;
  constexpr std::string_view prefix = "out-";
  // The size check stops a bare "out-", for which the digit loop would run zero times and accept
  // the label.
  if (!label.starts_with(prefix) || label.size() == prefix.size()) return false;
  for (char c : label.substr(prefix.size())) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string overlay_label(std::size_t index) { return "id-" + std::to_string(index); }

std::vector<MonitorInfo> describe_monitors(const std::vector<Monitor>& monitors, std::optional<Point> primary) {
  std::vector<MonitorInfo> out;
  out.reserve(monitors.size());
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const Monitor& m = monitors[i];
    MonitorInfo info;
    info.index = i;
    // An empty name counts as none, so both give "Display 1" for index 0.
    info.name = m.name && !m.name->empty() ? *m.name : "Display " + std::to_string(i + 1);
    info.width = m.width;
    info.height = m.height;
    info.x = m.x;
    info.y = m.y;
    info.primary = primary && primary->x == m.x && primary->y == m.y;
    out.push_back(std::move(info));
  }
  return out;
}

OJson to_json(const MonitorInfo& m) {
  OJson j = OJson::object();
  j["index"] = m.index;
  j["name"] = m.name;
  j["width"] = m.width;
  j["height"] = m.height;
  j["x"] = m.x;
  j["y"] = m.y;
  j["primary"] = m.primary;
  return j;
}

OJson to_json(const std::vector<MonitorInfo>& list) {
  OJson arr = OJson::array();
  for (const auto& m : list) arr.push_back(to_json(m));
  return arr;
}

std::optional<std::size_t> monitor_at(const std::vector<Monitor>& monitors, std::int32_t x, std::int32_t y) {
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    if (monitors[i].x == x && monitors[i].y == y) return i;
  }
  return std::nullopt;
}

std::vector<std::string> outputs_without_monitor(const std::vector<PlacedOutput>& placed,
                                                 const std::vector<Monitor>& monitors) {
  std::vector<std::string> out;
  for (const auto& p : placed) {
    // is_output_label also accepts the stream label, so that one has to be excluded by name.
    if (p.label == kStreamLabel || !is_output_label(p.label)) continue;
    if (!monitor_at(monitors, p.at.x, p.at.y)) out.push_back(p.label);
  }
  return out;
}

Rect overlay_rect(const Monitor& m) {
  const std::uint32_t w = m.width / 3;
  const std::uint32_t h = m.height / 3;
  // Widening x and y first keeps a negative corner from wrapping in unsigned arithmetic: a 1920
  // wide monitor at x = -1920 gives w = 640 and x = -1920 + 640 = -1280.
  return Rect{
      static_cast<std::int64_t>(m.x) + (m.width - w) / 2,
      static_cast<std::int64_t>(m.y) + (m.height - h) / 2,
      w,
      h,
  };
}

}  // namespace vl::windows
