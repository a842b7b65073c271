#include "platform/close_guard.h"

#include <gtk/gtk.h>

#include <algorithm>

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
}

void CloseGuard::request_quit() {
  auto labels = windows_.labels();
  const bool presenting = std::any_of(labels.begin(), labels.end(), [](const std::string& l) {
    return windows::is_output_label(l);
  });
  Window* control = windows_.find("main");
  if (!control || !control->listened_events().count(std::string(kCloseRequestedEvent))) return quit();
  deliver_event(windows_, "main", kCloseRequestedEvent, presenting ? R"({"presenting":true})" : R"({"presenting":false})");
  // Nobody is asked: the page saves what is pending and quits, or a page that
  // cannot answer is not waited for long.
  if (!presenting) {
    g_timeout_add(kCloseFlushWaitMs, [](gpointer) -> gboolean {
      quit();
      return G_SOURCE_REMOVE;
    }, nullptr);
  }
}

void CloseGuard::quit() { gtk_main_quit(); }

}  // namespace vl
