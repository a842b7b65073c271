/*
 * Carries calls from command code to the main thread, where pages and GTK are handled. Events are
 * handed over without an answer, whereas opening a link waits for its result.
 */
#include "platform/gtk_host.h"

#include <gio/gio.h>

#include "platform/event_delivery.h"
#include "platform/threading/main_thread.h"
#include "platform/pure/media_path.h"
#include "platform/window_registry.h"

namespace vl {

void GtkHost::emit(std::string_view event, const Json& payload) {
  // The name and the payload's text are copied into the task, since the caller's views may be gone
  // when it runs.
  run_on_main([this, event = std::string(event), text = payload.dump()] {
    deliver_event(windows_, std::nullopt, event, text);
  });
}

void GtkHost::emit_to(std::string_view label, std::string_view event, const Json& payload) {
  run_on_main([this, label = std::string(label), event = std::string(event), text = payload.dump()] {
    deliver_event(windows_, label, event, text);
  });
}

Status GtkHost::open_folder(const std::filesystem::path& folder) {
  // A file URL needs an absolute path, so a relative folder is resolved against the working
  // directory.
  return open_uri(file_url(std::filesystem::absolute(folder)));
}

bool GtkHost::chosen_in_save_dialog(const std::filesystem::path& path) const {
  return windows_.save_dialog_paths().contains(path);
}

Status GtkHost::open_uri(std::string_view link) {
  std::string uri(link);
  // Capturing by reference works because the caller waits here until the task has finished.
  return run_on_main_sync([&]() -> Status {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
      std::string message = error ? error->message : "cannot open " + uri;
      if (error) g_error_free(error);
      return fail(message);
    }
    return ok();
  });
}

}  // namespace vl
