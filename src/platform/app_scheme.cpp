#include "platform/app_scheme.h"

#include <string>

#include "lib/log.h"
#include "platform/pure/content_type.h"
#include "platform/pure/csp.h"
#include "platform/pure/embedded_files.h"
#include "platform/pure/page_lookup.h"
#include "platform/pure/site_module.h"

namespace vl {
namespace {

void finish_not_found(WebKitURISchemeRequest* request, const std::string& message) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void finish_with(WebKitURISchemeRequest* request, std::string_view key, std::string bytes) {
  auto* heap = new std::string(std::move(bytes));
  GBytes* gbytes = g_bytes_new_with_free_func(heap->data(), heap->size(),
                                              [](gpointer s) { delete static_cast<std::string*>(s); }, heap);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(gbytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(gbytes)));
  std::string type(content_type_for(key));
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", std::string(kContentSecurityPolicy).c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(gbytes);
}

// data: the text of the generated site module.
void on_app_request(WebKitURISchemeRequest* request, gpointer data) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  const std::string_view requested = path ? path : "";
  if (page_key(requested) == kSiteModuleKey) {
    finish_with(request, kSiteModuleKey, *static_cast<const std::string*>(data));
    return;
  }
  auto key = resolve_embedded_page(requested);
  const EmbeddedFile* file = key ? find_embedded(*key) : nullptr;
  if (!file) {
    finish_not_found(request, "No page " + std::string(requested));
    return;
  }
  auto bytes = unpack(*file);
  if (!bytes) {
    finish_not_found(request, settle(logged(std::move(bytes)).error()));
    return;
  }
  finish_with(request, *key, std::move(*bytes));
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, std::string_view site_host) {
  webkit_web_context_register_uri_scheme(context, "app", on_app_request, new std::string(site_module(site_host)),
                                         [](gpointer s) { delete static_cast<std::string*>(s); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "app");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");
  webkit_security_manager_register_uri_scheme_as_local(security, "app");
}

}  // namespace vl
