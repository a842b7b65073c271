// Output screens on GTK: monitors from GDK, output, stream and identification
// windows from the window registry. Every call hops to the main thread and waits.
#pragma once
#include <map>
#include <string>

#include <gtk/gtk.h>

#include "lib/host.h"
#include "windows/screen_backend.h"

namespace vl {

class WindowRegistry;

class GtkScreens : public windows::ScreenBackend {
 public:
  explicit GtkScreens(WindowRegistry& windows) : windows_(windows) {}
  ~GtkScreens() override;
  GtkScreens(const GtkScreens&) = delete;
  GtkScreens& operator=(const GtkScreens&) = delete;

  Result<std::vector<windows::Monitor>> monitors() override;
  Result<std::optional<windows::Point>> primary_monitor() override;
  Result<std::optional<windows::Point>> control_monitor() override;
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
  Status keep_behind_control(std::string_view label) override;
  Status close(std::string_view label) override;
  void close_later(std::vector<std::string> labels, std::chrono::milliseconds delay) override;

  // From now on, when the monitors change: closes the output windows whose
  // monitor went, then sends "screen:monitors-changed" to every window. `host`
  // must live as long as the program.
  void watch_monitors(Host& host);

 private:
  static void on_monitors_changed(GdkScreen* screen, gpointer self_screens);
  static gboolean behind_control_once_mapped(GtkWidget* window, GdkEvent*, gpointer self_screens);
  void restack_behind_control(GtkWidget* window);
  struct Placement {
    std::optional<std::pair<std::int64_t, std::int64_t>> position;  // physical pixels
    std::optional<std::pair<std::uint32_t, std::uint32_t>> size;    // physical pixels
  };
  template <class Fn>
  Status on_window(std::string_view label, Fn fn);

  WindowRegistry& windows_;
  Host* host_ = nullptr;
  std::map<std::string, Placement, std::less<>> placements_;  // main thread only
};

// Sends "screen:closed" for every output window that goes. `host` must live as
// long as the program.
void report_closed_output_windows(WindowRegistry& windows, Host& host);

}  // namespace vl
