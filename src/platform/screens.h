// Output screens on GTK: monitors from GDK, output, stream and identification
// windows from the window registry. Every call hops to the main thread and waits.
#pragma once
#include <map>
#include <string>

#include "lib/host.h"
#include "windows/screen_backend.h"

namespace vl {

class WindowRegistry;

class GtkScreens : public windows::ScreenBackend {
 public:
  explicit GtkScreens(WindowRegistry& windows) : windows_(windows) {}

  Result<std::vector<windows::Monitor>> monitors() override;
  Result<std::optional<windows::Point>> primary_monitor() override;
  bool exists(std::string_view label) override;
  std::vector<std::string> labels() override;
  Status create_output(const windows::OutputWindowSpec& spec) override;
  Status create_overlay(std::string_view label) override;
  Status set_fullscreen(std::string_view label, bool on) override;
  Status move(std::string_view label, std::int64_t x, std::int64_t y) override;
  Status resize(std::string_view label, std::uint32_t width, std::uint32_t height) override;
  Status center(std::string_view label) override;
  Status show(std::string_view label) override;
  Status focus(std::string_view label) override;
  Status close(std::string_view label) override;
  void close_later(std::vector<std::string> labels, std::chrono::milliseconds delay) override;

 private:
  struct Placement {
    std::optional<std::pair<std::int64_t, std::int64_t>> position;  // physical pixels
    std::optional<std::pair<std::uint32_t, std::uint32_t>> size;    // physical pixels
  };
  template <class Fn>
  Status on_window(std::string_view label, Fn fn);

  WindowRegistry& windows_;
  std::map<std::string, Placement, std::less<>> placements_;  // main thread only
};

// Sends "screen:closed" for every output window that goes. `host` must live as
// long as the program.
void report_closed_output_windows(WindowRegistry& windows, Host& host);

}  // namespace vl
