/*
 * Follows a drag over a window's web view through three GTK signals that share one DropState, and
 * sends the page an enter, leave or drop event. The paths come from the drag data, which can
 * arrive many times during one drag, so `inside` marks whether enter has been sent. The drop
 * signal brings no paths itself and uses the last ones stored.
 */
#include "platform/file_drop.h"

#include <gtk/gtk.h>

#include "core/json.h"
#include "platform/event_delivery.h"
#include "platform/window_registry.h"

namespace vl {
namespace {

struct DropState {
  WindowRegistry* windows;
  std::string label;
  bool inside = false;
  std::vector<std::string> paths;
};

void send(DropState* s, const char* event, const Json& payload) {
  deliver_event(*s->windows, s->label, event, payload.dump());
}

Json paths_payload(const std::vector<std::string>& paths) {
  Json p = Json::object();
  p["paths"] = paths;
  return p;
}

// The web view asks for the drag data while the pointer moves; the paths are
// taken from those answers, so WebKit's own handling is left as it is.
void on_data_received(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint, gpointer user) {
  auto* s = static_cast<DropState*>(user);
  char** uris = gtk_selection_data_get_uris(data);
  // A drag without URIs, such as plain text, leaves the state alone and sends nothing.
  if (!uris) return;
  auto paths = paths_of_uris(uris);
  g_strfreev(uris);
  // Later data of the same drag refreshes the paths without a second enter event.
  bool first = !s->inside;
  s->inside = true;
  s->paths = std::move(paths);
  if (first) send(s, kDragEnterEvent, paths_payload(s->paths));
}

void on_leave(GtkWidget*, GdkDragContext*, guint, gpointer user) {
  auto* s = static_cast<DropState*>(user);
  if (!s->inside) return;
  // `paths` is kept on purpose: GTK signals leave just before a drop, and on_drop still needs
  // them. Clearing them here would lose every drop.
  s->inside = false;
  send(s, kDragLeaveEvent, nullptr);
}

gboolean on_drop(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer user) {
  auto* s = static_cast<DropState*>(user);
  if (!s->paths.empty()) send(s, kDragDropEvent, paths_payload(s->paths));
  s->paths.clear();
  s->inside = false;
  return FALSE;  // WebKit finishes the drag; the page suppresses the default
}

}  // namespace

std::vector<std::string> paths_of_uris(char** uris) {
  std::vector<std::string> out;
  for (char** u = uris; u && *u; ++u) {
    char* path = g_filename_from_uri(*u, nullptr, nullptr);
    if (path) {
      out.emplace_back(path);
      g_free(path);
    }
  }
  return out;
}

void attach_file_drop(Window& window, WindowRegistry& windows) {
  // Shared by the three handlers and deleted when the window is destroyed.
  auto* s = new DropState{&windows, window.label()};
  GtkWidget* view = GTK_WIDGET(window.web_view());
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data_received), s);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), s);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), s);
  window.on_destroy([s] { delete s; });
}

}  // namespace vl
