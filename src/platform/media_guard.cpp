/*
 * Keeps a record on each web view of whether its web process has reported the right media folder.
 * The extension's message sets the record, a committed load logs an error if it is still unset,
 * and the end of the web process clears it for the successor. media_files_guarded reads the same
 * record through the view.
 */
#include "platform/media_guard.h"

#include <string>

#include "lib/log.h"
#include "platform/pure/media_guard_message.h"
#include "platform/window_registry.h"

namespace vl {
namespace {

constexpr char kWatchKey[] = "vl-media-guard";

struct Watch {
  std::string label;
  std::string media_dir;
  bool guarded = false;
  bool told = false;  // the log has said this view shows no files
};

gboolean on_user_message(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
  auto* watch = static_cast<Watch*>(data);
  // FALSE leaves messages of other names to other handlers.
  if (g_strcmp0(webkit_user_message_get_name(message), kMediaGuardMessage) != 0) return FALSE;
  GVariant* folder = webkit_user_message_get_parameters(message);
  gsize size = 0;
  const char* text = folder && g_variant_is_of_type(folder, G_VARIANT_TYPE_STRING) ? g_variant_get_string(folder, &size)
                                                                                    : nullptr;
  // Judged anew at each message: a missing or non-string parameter, or a different folder, turns
  // the guard off again. The texts must match exactly, so "/data/media/" is not "/data/media".
  watch->guarded = text && std::string_view(text, size) == watch->media_dir;
  return TRUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* watch = static_cast<Watch*>(data);
  // The report is due before the page's document is requested, so at commit its absence is final
  // enough to log. `told` limits this to one line per web process, however many pages it loads.
  if (event != WEBKIT_LOAD_COMMITTED || watch->guarded || watch->told) return;
  watch->told = true;
  log_line("ERROR", "the page of window " + watch->label +
                        " runs without the media-folder guard (the web-extensions folder beside the program is "
                        "missing or did not load): it shows no pictures, video or audio of the media folder");
}

void on_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  auto* watch = static_cast<Watch*>(data);
  watch->guarded = false;
  watch->told = false;
}

}  // namespace

void watch_media_guard(WindowRegistry& windows, const std::filesystem::path& media_dir) {
  // The callback outlives this call, so it keeps its own copy of the folder's text.
  windows.on_create([media_dir = media_dir.string()](Window& w, PageView& page) {
    auto* watch = new Watch{w.label(), media_dir};
    // Freed with the view, after its signal handlers are gone.
    g_object_set_data_full(G_OBJECT(page.view), kWatchKey, watch, [](gpointer p) { delete static_cast<Watch*>(p); });
    g_signal_connect(page.view, "user-message-received", G_CALLBACK(on_user_message), watch);
    g_signal_connect(page.view, "load-changed", G_CALLBACK(on_load_changed), watch);
    g_signal_connect(page.view, "web-process-terminated", G_CALLBACK(on_process_terminated), watch);
  });
}

bool media_files_guarded(WebKitWebView* view) {
  // A null view, or one created before watching began, has no record and counts as unguarded.
  auto* watch = view ? static_cast<Watch*>(g_object_get_data(G_OBJECT(view), kWatchKey)) : nullptr;
  return watch && watch->guarded;
}

}  // namespace vl
