/*
 * Builds the web context the windows share and, on request, opens it to automation. Creation ties
 * together the site data folders, the app scheme and the web process extension, which receives the
 * media folder as its start data. Automation works through two signals: a started session gets its
 * application info and a handler, which then supplies the existing control view.
 */
#include "platform/web_context.h"

#include "platform/app_scheme.h"
#include "platform/window_registry.h"

namespace vl {

namespace {

// Beside the program, as its read-only data is.
std::filesystem::path web_extensions_folder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // A program at /opt/app/bin/program gives /opt/app/bin/web-extensions; if the link cannot be
  // read, the working directory is used.
  return (ec ? std::filesystem::path(".") : exe.parent_path()) / "web-extensions";
}

}  // namespace

WebKitWebContext* create_web_context(const std::filesystem::path& app_dir, const std::filesystem::path& media_dir,
                                     std::string_view site_host) {
  std::string data = (app_dir / "webview").string();
  std::string cache = (app_dir / "webview" / "cache").string();
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  // The context holds its own reference to the manager.
  g_object_unref(manager);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  register_app_scheme(context, site_host, media_dir);
  webkit_web_context_set_web_extensions_directory(context, web_extensions_folder().c_str());
  webkit_web_context_set_web_extensions_initialization_user_data(context, g_variant_new_string(media_dir.c_str()));
  return context;
}

namespace {

WebKitWebView* on_create_automation_view(WebKitAutomationSession*, gpointer data) {
  auto* windows = static_cast<WindowRegistry*>(data);
  Window* main = windows->find("main");
  // No new view is made; without a control window the session gets none.
  return main ? main->web_view() : nullptr;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "vesperlumen");
  webkit_application_info_set_version(info, 0, 1, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_automation_view), data);
}

}  // namespace

void enable_automation(WebKitWebContext* context, WindowRegistry& windows) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  // The registry's address goes on to every session's handler, so it must outlive them.
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &windows);
}

}  // namespace vl
