// Loaded into every web process of the program, with the media folder as its
// initialization data. Pages may show pictures, video and audio of the media
// folder by file: URL and no other file of the disk: every file: request
// outside it is refused when it is made, and so is every file the media
// player is asked to read. Once both guards stand, it tells the view of each
// page so, and only then does the host let that page load file: addresses.
#include <webkit2/webkit-web-extension.h>

#include "platform/pure/media_guard_message.h"
#include "platform/web_extension/media_folder.h"

namespace {

bool is_file_uri(const char* uri) { return uri && g_ascii_strncasecmp(uri, "file:", 5) == 0; }

// TRUE cancels the load (a redirect to a file comes here again).
gboolean on_send_request(WebKitWebPage*, WebKitURIRequest* request, WebKitURIResponse*, gpointer) {
  const char* uri = webkit_uri_request_get_uri(request);
  return is_file_uri(uri) && !vl::web_extension::media_file_of(uri);
}

// The media player's guard is set up beside the rest of the web process's
// start (GStreamer reads its whole plugin registry first) and waited for only
// when a page is made, which must know whether it stands.
struct PlayerGuard {
  GThread* starting = nullptr;
  bool stands = false;
};

bool stands(PlayerGuard& guard) {
  if (guard.starting) {
    guard.stands = g_thread_join(guard.starting) != nullptr;
    guard.starting = nullptr;
  }
  return guard.stands;
}

// Sent before the page asks for its document, so the host knows it when it answers.
void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer data) {
  g_signal_connect(page, "send-request", G_CALLBACK(on_send_request), nullptr);
  if (!stands(*static_cast<PlayerGuard*>(data))) return;
  auto folder = vl::web_extension::media_folder();
  webkit_web_page_send_message_to_view(
      page, webkit_user_message_new(vl::kMediaGuardMessage, g_variant_new_string(folder.c_str())), nullptr, nullptr,
      nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                                 const GVariant* data) {
  auto* variant = const_cast<GVariant*>(data);
  if (variant && g_variant_is_of_type(variant, G_VARIANT_TYPE_STRING))
    vl::web_extension::set_media_folder(g_variant_get_string(variant, nullptr));
  static PlayerGuard guard;
  if (!vl::web_extension::media_folder().empty()) {
    guard.starting = g_thread_new("vl-player-guard", [](gpointer) -> gpointer {
      return vl::web_extension::guard_media_player() ? GINT_TO_POINTER(1) : nullptr;
    }, nullptr);
  }
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), &guard);
}
