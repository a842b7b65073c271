/*
 * Answers requests of the "app" scheme: on_app_request looks at the path and chooses a media file,
 * a reduced picture, the generated site module or an embedded page. Errors end in
 * finish_not_found. Successful answers end in finish_with_stream, which sets the same security
 * headers on them all; bytes in memory reach it through finish_with and files on disk through
 * finish_with_file. Previews alone are answered later, after a worker thread, so they hold their
 * own reference to the request. One SchemeData, made at registration, is shared by the requests
 * and only read.
 */
#include "platform/app_scheme.h"

#include <filesystem>
#include <optional>
#include <string>

#include "lib/log.h"
#include "media/picture_preview.h"
#include "platform/media_guard.h"
#include "platform/pure/content_type.h"
#include "platform/pure/csp.h"
#include "platform/pure/embedded_files.h"
#include "platform/pure/media_path.h"
#include "platform/pure/page_lookup.h"
#include "platform/pure/site_module.h"

namespace vl {
namespace {

// WebKit does not take over the error, so it is freed here after the call.
void finish_not_found(WebKitURISchemeRequest* request, const std::string& message) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// Created once in register_app_scheme; WebKit holds the pointer and deletes it through the destroy
// function given there.
struct SchemeData {
  std::string site_module;  // the text of the generated site module
  std::filesystem::path media_dir;
};

// Both prefixes end in a slash, so cutting them off leaves the bare name: "/media-file/a%20b.jpg"
// leaves "a%20b.jpg".
constexpr std::string_view kMediaPrefix = "/media-file/";
constexpr std::string_view kPreviewPrefix = "/media-preview/";

// `key` serves only to choose the content type. A `size` of -1 tells WebKit that the length is not
// known. The caller keeps its own reference to the stream and drops it afterwards.
void finish_with_stream(WebKitURISchemeRequest* request, GInputStream* stream, gint64 size, std::string_view key) {
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  std::string type(content_type_for(key));
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  // The policy depends on the view that asks, so it is worked out for each answer and not once at
  // registration.
  const bool guarded = media_files_guarded(webkit_uri_scheme_request_get_web_view(request));
  soup_message_headers_append(headers, "Content-Security-Policy", content_security_policy(guarded).c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

// The stream may be read long after this function has returned, so the bytes move into a heap
// string. The GBytes points into that string without copying, and its free function deletes the
// string with the last reference.
void finish_with(WebKitURISchemeRequest* request, std::string_view key, std::string bytes) {
  auto* heap = new std::string(std::move(bytes));
  GBytes* gbytes = g_bytes_new_with_free_func(heap->data(), heap->size(),
                                              [](gpointer s) { delete static_cast<std::string*>(s); }, heap);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(gbytes);
  finish_with_stream(request, stream, static_cast<gint64>(g_bytes_get_size(gbytes)), key);
  g_object_unref(stream);
  g_bytes_unref(gbytes);
}

// The real path of a file of the media folder named by its escaped bare name;
// nothing, with the request answered, for anything else. The same check as
// for file: loads.
std::optional<std::filesystem::path> media_file_of(WebKitURISchemeRequest* request, std::string_view escaped,
                                                   const std::filesystem::path& media_dir) {
  // The view need not end in a NUL, hence the temporary string. A malformed escape, or an escaped
  // NUL, gives a null result, which becomes an empty name and is refused below.
  char* raw = g_uri_unescape_string(std::string(escaped).c_str(), nullptr);
  std::string name = raw ? raw : "";
  g_free(raw);
  // Tested after unescaping: "a%2Fb.jpg" has become "a/b.jpg" by now and is refused too.
  if (name.empty() || name.find('/') != std::string::npos) {
    finish_not_found(request, "Not a file in the media folder: " + name);
    return std::nullopt;
  }
  // Callers open the path that comes back from this check, not the joined one.
  auto real = media_file_path((media_dir / name).string(), media_dir);
  if (!real) {
    finish_not_found(request, real.error().message);
    return std::nullopt;
  }
  return std::filesystem::path(*real);
}

void finish_with_file(WebKitURISchemeRequest* request, const std::filesystem::path& real) {
  GFile* file = g_file_new_for_path(real.c_str());
  GError* error = nullptr;
  GFileInputStream* stream = g_file_read(file, nullptr, &error);
  g_object_unref(file);
  // Any failure to open, a missing permission included, is answered as not found. The message is
  // used before the error that owns it is freed.
  if (!stream) {
    finish_not_found(request, error ? error->message : real.filename().string());
    if (error) g_error_free(error);
    return;
  }
  std::error_code ec;
  auto size = std::filesystem::file_size(real, ec);
  // If the size cannot be read the file is still served, with -1 for an unknown length.
  finish_with_stream(request, G_INPUT_STREAM(stream), ec ? -1 : static_cast<gint64>(size), real.filename().string());
  g_object_unref(stream);
}

// A file of the media folder by its bare name, from the pages' own origin, so
// that a picture drawn on a canvas can be read back to make its thumbnail (a
// file: picture taints the canvas).
void serve_media_file(WebKitURISchemeRequest* request, std::string_view escaped, const std::filesystem::path& media_dir) {
  // No else branch is needed: when there is no path, media_file_of has already answered the
  // request.
  if (auto real = media_file_of(request, escaped, media_dir)) finish_with_file(request, *real);
}

// Handed from thread to thread, not shared at the same time: the worker fills `bmp`, and the main
// loop reads it only after the task has returned.
struct PreviewJob {
  WebKitURISchemeRequest* request;  // one reference, dropped when the job ends
  std::filesystem::path file;
  std::optional<std::string> bmp;
};

// The picture shrunk for its thumbnail (see media/picture_preview.h), or the
// file itself when it cannot be. The decoding runs on a worker thread, the
// answer on the main loop.
void serve_media_preview(WebKitURISchemeRequest* request, std::string_view escaped, const std::filesystem::path& media_dir) {
  auto real = media_file_of(request, escaped, media_dir);
  if (!real) return;
  // on_app_request returns before the picture is ready, so the job takes a reference that keeps
  // the request alive until then.
  auto* job = new PreviewJob{WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), std::move(*real), std::nullopt};
  GTask* task = g_task_new(nullptr, nullptr, [](GObject*, GAsyncResult* result, gpointer) {
    auto* done = static_cast<PreviewJob*>(g_task_get_task_data(G_TASK(result)));
    // "preview.bmp" names no file; it only gives finish_with_stream an extension to find the
    // content type by.
    if (done->bmp) finish_with(done->request, "preview.bmp", std::move(*done->bmp));
    else finish_with_file(done->request, done->file);
  }, nullptr);
  g_task_set_task_data(task, job, [](gpointer data) {
    auto* ended = static_cast<PreviewJob*>(data);
    g_object_unref(ended->request);
    delete ended;
  });
  g_task_run_in_thread(task, [](GTask* running, gpointer, gpointer data, GCancellable*) {
    auto* work = static_cast<PreviewJob*>(data);
    // An exception must not escape into GLib's C code, which calls this function. `bmp` then stays
    // empty and the callback sends the file.
    try {
      work->bmp = media::reduced_picture(work->file);
    } catch (const std::exception&) {
      // Out of memory for the scaled picture: the page draws the file itself.
    }
    // The value is not read by the callback; returning it is what makes GLib schedule the
    // callback.
    g_task_return_boolean(running, TRUE);
  });
  // The running task holds its own reference until the callback is done, so only the creator's is
  // dropped here.
  g_object_unref(task);
}

void on_app_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto& scheme = *static_cast<const SchemeData*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  const std::string_view requested = path ? path : "";
  if (requested.starts_with(kMediaPrefix)) {
    serve_media_file(request, requested.substr(kMediaPrefix.size()), scheme.media_dir);
    return;
  }
  if (requested.starts_with(kPreviewPrefix)) {
    serve_media_preview(request, requested.substr(kPreviewPrefix.size()), scheme.media_dir);
    return;
  }
  // Tested before the embedded files, so the generated module wins over an embedded file with the
  // same key. Its text is copied, since later requests need it again.
  if (page_key(requested) == kSiteModuleKey) {
    finish_with(request, kSiteModuleKey, scheme.site_module);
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

// The module text is built and `media_dir` copied here, so neither argument has to outlive the
// call, and a later change to them has no effect on the answers.
void register_app_scheme(WebKitWebContext* context, std::string_view site_host, const std::filesystem::path& media_dir) {
  webkit_web_context_register_uri_scheme(context, "app", on_app_request,
                                         new SchemeData{site_module(site_host), media_dir},
                                         [](gpointer s) { delete static_cast<SchemeData*>(s); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "app");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");
  webkit_security_manager_register_uri_scheme_as_local(security, "app");
}

}  // namespace vl
