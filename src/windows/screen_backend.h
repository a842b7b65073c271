// What the screen commands need of the desktop. The GTK layer implements it on
// the main thread; tests use a recording fake. Sizes and positions are physical
// pixels. Errors are the desktop's own text.
#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "windows/screen_rules.h"

namespace vl::windows {

struct OutputWindowSpec {
  std::string label;
  std::string title;
  // Inner size at creation in logical pixels; none: the desktop's default.
  std::optional<std::pair<int, int>> inner_size;
};

class ScreenBackend {
 public:
  virtual ~ScreenBackend() = default;

  virtual Result<std::vector<Monitor>> monitors() = 0;
  // Top-left corner of the primary monitor; none when the system names none.
  virtual Result<std::optional<Point>> primary_monitor() = 0;
  // Top-left corner of the monitor the control window is on; none when it is not shown.
  virtual Result<std::optional<Point>> control_monitor() = 0;

  virtual bool exists(std::string_view label) = 0;
  virtual std::vector<std::string> labels() = 0;

  // "output.html", hidden, decorated and resizable; the page may play sound unasked.
  // Shown, it does not take the keyboard.
  virtual Status create_output(const OutputWindowSpec& spec) = 0;
  // "identify.html", hidden, no frame, above the others, never takes focus.
  virtual Status create_overlay(std::string_view label) = 0;

  virtual Status set_fullscreen(std::string_view label, bool on) = 0;
  virtual Status move(std::string_view label, std::int64_t x, std::int64_t y) = 0;
  virtual Status resize(std::string_view label, std::uint32_t width, std::uint32_t height) = 0;
  virtual Status center(std::string_view label) = 0;
  virtual Status show(std::string_view label) = 0;
  // To the front, with the keyboard.
  virtual Status focus(std::string_view label) = 0;
  // Behind the control window, once the window manager shows it.
  virtual Status keep_behind_control(std::string_view label) = 0;
  virtual Status close(std::string_view label) = 0;

  // Closes these windows once the delay has passed (those still open); returns at once.
  virtual void close_later(std::vector<std::string> labels, std::chrono::milliseconds delay) = 0;
};

}  // namespace vl::windows
