#include "platform/close_guard.h"

#include <gtk/gtk.h>

#include <algorithm>

#include <fmt/format.h>

#include "platform/event_delivery.h"
#include "platform/window_registry.h"
#include "windows/screen_rules.h"

namespace vl {

namespace {

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<CloseGuard*>(self)->request_quit();
  return TRUE;  // the window stays until the program ends
}

}  // namespace

void CloseGuard::guard(Window& control) {
  g_signal_connect(control.gtk_window(), "delete-event", G_CALLBACK(on_delete), this);
  // Connected before the view's own handler, so every key it takes is counted.
  g_signal_connect(control.web_view(), "key-press-event", G_CALLBACK(on_key), this);
  g_signal_connect(control.web_view(), "load-changed", G_CALLBACK(on_load), this);
}

gboolean CloseGuard::on_key(GtkWidget*, GdkEvent* event, gpointer self) {
  const GdkEventKey& key = event->key;
  static_cast<CloseGuard*>(self)->keys_.saw(key.time, key.hardware_keycode, key.state);
  return FALSE;
}

void CloseGuard::on_load(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<CloseGuard*>(self)->keys_.reset();
}

void CloseGuard::request_quit() {
  auto labels = windows_.labels();
  const bool presenting = std::any_of(labels.begin(), labels.end(), [](const std::string& l) {
    return windows::is_output_label(l);
  });
  Window* control = windows_.find("main");
  if (!control || !control->listened_events().count(std::string(kCloseRequestedEvent))) return quit();
  deliver_event(windows_, "main", kCloseRequestedEvent,
                fmt::format(R"({{"presenting":{},"keys":{}}})", presenting, keys_.count()));
  // Nobody is asked: the page saves what is pending and quits, or a page that
  // cannot answer is not waited for long.
  if (!presenting) {
    g_timeout_add(kCloseFlushWaitMs, [](gpointer) -> gboolean {
      quit();
      return G_SOURCE_REMOVE;
    }, nullptr);
  }
}

void CloseGuard::quit() {
  // A second request (or the page's late answer) comes once the loop has ended.
  if (gtk_main_level() > 0) gtk_main_quit();
}

}  // namespace vl
