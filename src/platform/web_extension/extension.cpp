// Loaded into every web process of the program, with the media folder as its
// initialization data. Pages may show pictures, video and audio of the media
// folder by file: URL and no other file of the disk: every file: request
// outside it is refused when it is made, and so is every file the media
// player is asked to read.
#include <webkit2/webkit-web-extension.h>

#include "platform/web_extension/media_folder.h"

namespace {

bool is_file_uri(const char* uri) { return uri && g_ascii_strncasecmp(uri, "file:", 5) == 0; }

// TRUE cancels the load (a redirect to a file comes here again).
gboolean on_send_request(WebKitWebPage*, WebKitURIRequest* request, WebKitURIResponse*, gpointer) {
  const char* uri = webkit_uri_request_get_uri(request);
  return is_file_uri(uri) && !vl::web_extension::media_file_of(uri);
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "send-request", G_CALLBACK(on_send_request), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                                 const GVariant* data) {
  auto* variant = const_cast<GVariant*>(data);
  if (variant && g_variant_is_of_type(variant, G_VARIANT_TYPE_STRING))
    vl::web_extension::set_media_folder(g_variant_get_string(variant, nullptr));
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
  vl::web_extension::guard_media_player();
}
