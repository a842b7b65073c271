/*
 * Carries out the screen commands with GTK, on windows that the registry holds by label. Commands
 * run on the main thread, so the placement records need no lock. Moving, resizing and centring a
 * window also record the request in physical pixels. Going full screen, centring and the
 * monitor-change handler read those records later, so a window has to be moved or centred before
 * it goes full screen for its monitor to be chosen that way. Opening or closing a label through
 * this class drops its record.
 */
#include "platform/screens.h"

#include <gtk/gtk.h>

#include <cmath>

#include "lib/log.h"
#include "platform/threading/main_thread.h"
#include "platform/program_close_delay.h"
#include "platform/window_registry.h"
#include "windows/screen_commands.h"

namespace vl {
namespace {

constexpr std::string_view kControlLabel = "main";

GdkDisplay* display_or_null() { return gdk_display_get_default(); }

std::string no_window(std::string_view label) { return "No window labelled " + std::string(label) + " is open"; }

// GDK places windows in logical pixels; the commands speak physical ones.
int scale_at(GdkDisplay* display, int lx, int ly) {
  GdkMonitor* m = gdk_display_get_monitor_at_point(display, lx, ly);
  // At least 1, because callers divide by it; a display without a monitor gives 1 as well.
  return m ? std::max(1, gdk_monitor_get_scale_factor(m)) : 1;
}

// The top-left corner of a monitor in physical pixels.
windows::Point corner_of(GdkMonitor* m) {
  GdkRectangle g{};
  gdk_monitor_get_geometry(m, &g);
  const int scale = std::max(1, gdk_monitor_get_scale_factor(m));
  // Same arithmetic as read_monitors, so the corner equals the x and y listed for that monitor:
  // logical (1920, 0) at scale 2 gives (3840, 0).
  return windows::Point{g.x * scale, g.y * scale};
}

std::vector<windows::Monitor> read_monitors(GdkDisplay* display) {
  std::vector<windows::Monitor> out;
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    GdkMonitor* m = gdk_display_get_monitor(display, i);
    GdkRectangle g{};
    gdk_monitor_get_geometry(m, &g);
    const int scale = std::max(1, gdk_monitor_get_scale_factor(m));
    windows::Monitor mon;
    // The model may be null or empty; the name then keeps its default.
    if (const char* model = gdk_monitor_get_model(m); model && *model) mon.name = model;
    // Clamped before the cast, as a negative number would turn into a huge unsigned one.
    mon.width = static_cast<std::uint32_t>(std::max(0, g.width * scale));
    mon.height = static_cast<std::uint32_t>(std::max(0, g.height * scale));
    mon.x = g.x * scale;
    mon.y = g.y * scale;
    out.push_back(std::move(mon));
  }
  return out;
}

// GTK's call for full screen on a monitor takes an index, not a GdkMonitor. Gives -1 when the
// monitor is not listed, which includes a null one.
int monitor_index(GdkDisplay* display, GdkMonitor* wanted) {
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    if (gdk_display_get_monitor(display, i) == wanted) return i;
  }
  return -1;
}

}  // namespace

// Runs fn with the window of that label on the main thread; no window is an error.
template <class Fn>
Status GtkScreens::on_window(std::string_view label, Fn fn) {
  // The lookup and fn run in one go on the main thread, so the window found is still the one fn
  // works on. Capturing by reference is fine because the caller waits here until both are done.
  return run_on_main_sync([&]() -> Status {
    Window* w = windows_.find(label);
    if (!w) return fail(no_window(label));
    return fn(*w);
  });
}

Result<std::vector<windows::Monitor>> GtkScreens::monitors() {
  return run_on_main_sync([]() -> Result<std::vector<windows::Monitor>> {
    GdkDisplay* display = display_or_null();
    if (!display) return fail(std::string("There is no display to list the monitors of."));
    return read_monitors(display);
  });
}

Result<std::optional<windows::Point>> GtkScreens::primary_monitor() {
  return run_on_main_sync([]() -> Result<std::optional<windows::Point>> {
    GdkDisplay* display = display_or_null();
    if (!display) return fail(std::string("There is no display to list the monitors of."));
    // X11 without a configured primary output: the monitor holding (0, 0).
    GdkMonitor* m = gdk_display_get_primary_monitor(display);
    if (!m) {
      GdkRectangle g{};
      for (int i = 0, n = gdk_display_get_n_monitors(display); i < n && !m; ++i) {
        gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &g);
        // The left and top edges belong to a monitor, the right and bottom ones do not. One at x
        // -1920 that is 1920 wide ends at 0, so it does not hold the origin.
        if (g.x <= 0 && g.y <= 0 && g.x + g.width > 0 && g.y + g.height > 0) m = gdk_display_get_monitor(display, i);
      }
    }
    // Having no such monitor is an empty answer; only a missing display is an error.
    if (!m) return std::optional<windows::Point>();
    return std::optional<windows::Point>(corner_of(m));
  });
}

Result<std::optional<windows::Point>> GtkScreens::control_monitor() {
  return run_on_main_sync([&]() -> Result<std::optional<windows::Point>> {
    Window* w = windows_.find(kControlLabel);
    GdkWindow* gw = w ? gtk_widget_get_window(GTK_WIDGET(w->gtk_window())) : nullptr;
    // A window hidden after it was shown can still have its GdkWindow, so visibility is tested as
    // well. Without a visible control window the answer is empty, not an error.
    if (!gw || !gtk_widget_get_visible(GTK_WIDGET(w->gtk_window()))) return std::optional<windows::Point>();
    GdkMonitor* m = gdk_display_get_monitor_at_window(gtk_widget_get_display(GTK_WIDGET(w->gtk_window())), gw);
    if (!m) return std::optional<windows::Point>();
    return std::optional<windows::Point>(corner_of(m));
  });
}

bool GtkScreens::exists(std::string_view label) {
  return run_on_main_sync([&] { return windows_.find(label) != nullptr; });
}

std::vector<std::string> GtkScreens::labels() {
  return run_on_main_sync([&] { return windows_.labels(); });
}

Status GtkScreens::create_output(const windows::OutputWindowSpec& spec) {
  return run_on_main_sync([&]() -> Status {
    WindowOptions o;
    o.label = spec.label;
    o.page = "output.html";
    o.title = spec.title;
    // Without a size in the spec the defaults of WindowOptions stand.
    if (spec.inner_size) {
      o.width = spec.inner_size->first;
      o.height = spec.inner_size->second;
    }
    // The operator keeps the keyboard (focus() hands it over where asked).
    o.focus_on_map = false;
    // The capture keeps its exact size.
    if (spec.label == windows::kStreamLabel) o.fixed_view_size = true;
    o.black_background = true;
    // Stays hidden until show(), so it can be placed and sized before anyone sees it.
    o.visible = false;
    VL_TRY(windows_.open(o));
    // A window that went without close() can leave its record behind. Kept, it would send the new
    // window of this label full screen to the old one's position.
    placements_.erase(spec.label);
    return ok();
  });
}

Status GtkScreens::create_overlay(std::string_view label) {
  return run_on_main_sync([&]() -> Status {
    WindowOptions o;
    o.label = std::string(label);
    o.page = "identify.html";
    o.decorated = false;
    o.keep_above = true;
    o.focus_on_map = false;
    o.skip_taskbar = true;
    o.black_background = true;
    o.visible = false;
    Window* w = VL_TRY(windows_.open(o));
    // focus_on_map covers only the moment of mapping. These two keep the keyboard away afterwards
    // too: the first asks the window manager not to give the window focus, the second keeps GTK
    // from focusing the page inside it.
    gtk_window_set_accept_focus(w->gtk_window(), FALSE);
    gtk_widget_set_can_focus(GTK_WIDGET(w->web_view()), FALSE);
    placements_.erase(std::string(label));
    return ok();
  });
}

Status GtkScreens::set_fullscreen(std::string_view label, bool on) {
  return on_window(label, [&](Window& w) -> Status {
    if (!on) {
      gtk_window_unfullscreen(w.gtk_window());
      return ok();
    }
    // Full screen on the monitor that the window was moved to.
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w.gtk_window()));
    auto it = placements_.find(label);
    // Stays -1 when no position was recorded or no monitor matches; the plain full screen request
    // below then names no monitor.
    int index = -1;
    if (it != placements_.end() && it->second.position) {
      auto [px, py] = *it->second.position;
      const int scale = scale_at(display, static_cast<int>(px), static_cast<int>(py));
      const int lx = static_cast<int>(px / scale), ly = static_cast<int>(py / scale);
      index = monitor_index(display, gdk_display_get_monitor_at_point(display, lx, ly));
    }
    if (index >= 0) {
      gtk_window_fullscreen_on_monitor(w.gtk_window(), gtk_widget_get_screen(GTK_WIDGET(w.gtk_window())), index);
    } else {
      gtk_window_fullscreen(w.gtk_window());
    }
    return ok();
  });
}

Status GtkScreens::move(std::string_view label, std::int64_t x, std::int64_t y) {
  return on_window(label, [&](Window& w) -> Status {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w.gtk_window()));
    const int scale = scale_at(display, static_cast<int>(x), static_cast<int>(y));
    gtk_window_move(w.gtk_window(), static_cast<int>(x / scale), static_cast<int>(y / scale));
    // Keeps the asked physical values, since the logical ones lose the remainder: 1001 at scale 2
    // moves the window to 500, which would read back as 1000. It is the request that is recorded,
    // not where the window manager finally put the window.
    placements_[std::string(label)].position = std::pair{x, y};
    return ok();
  });
}

Status GtkScreens::resize(std::string_view label, std::uint32_t width, std::uint32_t height) {
  return on_window(label, [&](Window& w) -> Status {
    const int scale = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(w.gtk_window())));
    // 1920 by 1080 at scale 2 becomes 960 by 540. A size smaller than the scale would divide to 0,
    // so each side is held at 1 or more.
    const int lw = std::max(1, static_cast<int>(width) / scale);
    const int lh = std::max(1, static_cast<int>(height) / scale);
    w.set_content_size(lw, lh);
    // center() prefers this size to the one GTK reports.
    placements_[std::string(label)].size = std::pair{width, height};
    return ok();
  });
}

Status GtkScreens::center(std::string_view label) {
  return on_window(label, [&](Window& w) -> Status {
    GtkWindow* win = w.gtk_window();
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(win));
    GdkMonitor* monitor = nullptr;
    // Only a visible window has a monitor of its own to be centred on. Otherwise the primary
    // monitor is taken, then the first one listed, and with none at all the call fails.
    if (GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(win)); gw && gtk_widget_get_visible(GTK_WIDGET(win))) {
      monitor = gdk_display_get_monitor_at_window(display, gw);
    }
    if (!monitor) monitor = gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return fail(std::string("There is no monitor to centre the window on."));
    GdkRectangle g{};
    gdk_monitor_get_geometry(monitor, &g);
    int width = 0, height = 0;
    auto it = placements_.find(label);
    const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
    // The size last asked for with resize() comes first, converted with the scale of the monitor
    // chosen here. GTK's own figure, already logical, serves when there was no resize.
    if (it != placements_.end() && it->second.size) {
      width = static_cast<int>(it->second.size->first) / scale;
      height = static_cast<int>(it->second.size->second) / scale;
    } else {
      gtk_window_get_size(win, &width, &height);
    }
    // An 800 wide window on a 1920 wide monitor that starts at x 1920 lands at 1920 + 560 = 2480.
    // A window wider than the monitor gets a negative offset and sticks out equally on both sides.
    const int x = g.x + (g.width - width) / 2;
    const int y = g.y + (g.height - height) / 2;
    gtk_window_move(win, x, y);
    // Recorded like a move, in physical pixels, so a later set_fullscreen or monitor change takes
    // this as the window's place.
    placements_[std::string(label)].position = std::pair<std::int64_t, std::int64_t>{x * scale, y * scale};
    return ok();
  });
}

Status GtkScreens::show(std::string_view label) {
  return on_window(label, [&](Window& w) -> Status {
    gtk_widget_show_all(GTK_WIDGET(w.gtk_window()));
    return ok();
  });
}

Status GtkScreens::focus(std::string_view label) {
  return on_window(label, [&](Window& w) -> Status {
    gtk_window_present(w.gtk_window());
    // Presenting activates the window only; the web view needs the focus within it for keys to
    // reach the page.
    gtk_widget_grab_focus(GTK_WIDGET(w.web_view()));
    return ok();
  });
}

Status GtkScreens::keep_behind_control(std::string_view label) {
  return on_window(label, [&](Window& w) -> Status {
    GtkWidget* window = GTK_WIDGET(w.gtk_window());
    // The window manager stacks a window when it maps it: only then can it go behind.
    if (gtk_widget_get_mapped(window)) restack_behind_control(window);
    else g_signal_connect(window, "map-event", G_CALLBACK(&GtkScreens::behind_control_once_mapped), this);
    return ok();
  });
}

gboolean GtkScreens::behind_control_once_mapped(GtkWidget* window, GdkEvent*, gpointer self_screens) {
  // Disconnected first, so the restacking happens for one mapping only and not each time the
  // window is hidden and shown again.
  g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(&GtkScreens::behind_control_once_mapped),
                                       self_screens);
  static_cast<GtkScreens*>(self_screens)->restack_behind_control(window);
  // FALSE lets the event go on to other handlers.
  return FALSE;
}

void GtkScreens::restack_behind_control(GtkWidget* window) {
  Window* control = windows_.find(kControlLabel);
  GdkWindow* below = gtk_widget_get_window(window);
  GdkWindow* above = control ? gtk_widget_get_window(GTK_WIDGET(control->gtk_window())) : nullptr;
  // FALSE puts the first window below the second. Nothing happens while either has no GdkWindow
  // yet, or when the control window is gone.
  if (below && above) gdk_window_restack(below, above, FALSE);
}

Status GtkScreens::close(std::string_view label) {
  return run_on_main_sync([&]() -> Status {
    windows_.close(label);  // already gone: nothing to do
    placements_.erase(std::string(label));
    return ok();
  });
}

// Returns without waiting for the windows to close. The labels are looked up when the timer fires,
// so this object must still exist then.
void GtkScreens::close_later(std::vector<std::string> labels, std::chrono::milliseconds delay) {
  if (labels.empty()) return;
  delay = program_close_delay(delay);
  run_on_main([this, labels = std::move(labels), delay]() mutable {
    struct Pending {
      GtkScreens* self;
      std::vector<std::string> labels;
    };
    // The timer owns this: GLib calls the delete function given last once the callback has
    // returned G_SOURCE_REMOVE.
    auto* pending = new Pending{this, std::move(labels)};
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
        [](gpointer data) -> gboolean {
          auto* p = static_cast<Pending*>(data);
          for (const auto& label : p->labels) {
            p->self->windows_.close(label);
            p->self->placements_.erase(std::string(label));
          }
          return G_SOURCE_REMOVE;
        },
        pending, [](gpointer data) { delete static_cast<Pending*>(data); });
  });
}

GtkScreens::~GtkScreens() {
  // host_ is set only by watch_monitors, so without it there is no handler to take off. One left
  // connected would be called with a destroyed object.
  if (GdkScreen* screen = host_ ? gdk_screen_get_default() : nullptr) g_signal_handlers_disconnect_by_data(screen, this);
}

// To be called once, with the default screen present: a second call would connect a second
// handler, and each change would then be handled twice.
void GtkScreens::watch_monitors(Host& host) {
  host_ = &host;
  g_signal_connect(gdk_screen_get_default(), "monitors-changed", G_CALLBACK(&GtkScreens::on_monitors_changed), this);
}

// A window full screen on a monitor that went would be moved by the window
// manager onto another one (the control window's, say): it closes instead, as
// an output could not be opened there now.
void GtkScreens::on_monitors_changed(GdkScreen* screen, gpointer self_screens) {
  auto* self = static_cast<GtkScreens*>(self_screens);
  std::vector<windows::PlacedOutput> placed;
  for (auto it = self->placements_.begin(); it != self->placements_.end();) {
    if (!self->windows_.find(it->first)) {
      it = self->placements_.erase(it);  // closed by the window manager
      continue;
    }
    // Windows that were never moved or centred have no position to compare and are left open.
    if (it->second.position) {
      auto [x, y] = *it->second.position;
      placed.push_back({it->first, windows::Point{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)}});
    }
    ++it;
  }
  // Closing waits until the walk over placements_ has ended, because each closing erases from that
  // same map.
  for (const auto& label : windows::outputs_without_monitor(placed, read_monitors(gdk_screen_get_display(screen)))) {
    log_line("INFO", "the monitor of window " + label + " was disconnected; the window is closed");
    self->windows_.close(label);
    self->placements_.erase(label);
  }
  // Sent last, once the windows concerned were told to close, and also when none had to.
  if (self->host_) self->host_->emit(windows::kMonitorsChangedEvent, nullptr);
}

void report_closed_output_windows(WindowRegistry& windows, Host& host) {
  // The callback outlives this function and keeps a reference to host. It passes on the label of
  // each destroyed window without choosing among them.
  windows.on_any_destroy([&host](const std::string& label) {
    windows::on_output_window_event(label, windows::WindowEvent::Destroyed, host);
  });
}

}  // namespace vl
