#include "platform/window_registry.h"

#include <algorithm>
#include <cstdlib>

#include "lib/log.h"
#include "platform/pure/render_path.h"

namespace vl {
namespace {

// The window's own background, seen before its web view first draws.
void paint_black(GtkWidget* window) {
  static GtkCssProvider* black = [] {
    GtkCssProvider* p = gtk_css_provider_new();
    gtk_css_provider_load_from_data(p, "window { background-color: #000; }", -1, nullptr);
    return p;
  }();
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(black),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// How long a renewal's page has to say it is ready, and how long it is drawn unseen
// after that before it is shown.
constexpr guint kSuccessorReadyMs = 20000;
constexpr guint kSuccessorSettleMs = 500;

bool valid_label(std::string_view label) {
  if (label.empty() || label.size() > 64) return false;
  return std::all_of(label.begin(), label.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

bool is_app_uri(const char* uri) { return uri && g_str_has_prefix(uri, "app:"); }

// Only the program's own pages may be shown; everything else (links, dropped
// files, remote addresses) is refused, and no page may open a window.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    auto* request = webkit_navigation_action_get_request(action);
    if (!is_app_uri(webkit_uri_request_get_uri(request))) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

GtkWidget* on_create_web_view(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// The pages use their own dialogs; the browser's alert, confirm and prompt boxes
// are answered (as cancelled) without showing anything.
gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog*, gpointer) { return TRUE; }

}  // namespace

// A page that crashes again right after its reload is reloaded after a pause,
// so a page that cannot run does not keep a core busy. A renewal's page that
// crashes is given up; the shown page stays.
void WindowRegistry::on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                               gpointer data) {
  auto* w = static_cast<Window*>(data);
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  const char* what = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? " ran out of memory" : " crashed";
  PageView* page = w->page_of(view);
  if (!page) return;
  if (page->successor) {
    w->registry_->fail_successor(*w, std::string("its new page") + what);
    return;
  }
  log_line("ERROR", "the web page of window " + w->label() + what + "; reloading it");
  page->listened.clear();
  gint64 now = g_get_monotonic_time();
  bool again = page->last_crash_us != 0 && now - page->last_crash_us < 10 * G_USEC_PER_SEC;
  page->last_crash_us = now;
  if (!again) {
    webkit_web_view_reload(view);
    return;
  }
  struct Later {
    WindowRegistry* registry;
    std::string label;
  };
  g_timeout_add_seconds_full(
      G_PRIORITY_DEFAULT, 2,
      [](gpointer d) -> gboolean {
        auto* later = static_cast<Later*>(d);
        if (Window* still = later->registry->find(later->label)) webkit_web_view_reload(still->web_view());
        return G_SOURCE_REMOVE;
      },
      new Later{w->registry_, w->label_}, [](gpointer d) { delete static_cast<Later*>(d); });
}

void WindowRegistry::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  // A new document starts without listeners.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  if (PageView* page = static_cast<Window*>(data)->page_of(view)) page->listened.clear();
}

namespace {

void on_view_close(WebKitWebView*, gpointer data) {
  gtk_widget_destroy(GTK_WIDGET(static_cast<Window*>(data)->gtk_window()));
}

WebKitSettings* make_settings() {
  WebKitSettings* s = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(s, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(s, FALSE);
  // The app scheme is registered as local (so pages may show file:// media).
  // Without this, WebKit separates local origins by file path and treats every
  // app:// file as cross-origin to its own page: module errors arrive muted as
  // "Script error." and fonts and modules need CORS. Pages are only ever app://
  // (file:// navigations are refused), and their policy limits connections to
  // their own origin.
  webkit_settings_set_allow_file_access_from_file_urls(s, TRUE);
  webkit_settings_set_allow_universal_access_from_file_urls(s, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(s, FALSE);
  webkit_settings_set_media_playback_requires_user_gesture(s, FALSE);
  webkit_settings_set_enable_media(s, TRUE);
  // Without a GPU the engine paints pages itself: compositing on the software
  // renderer put several frames between a change and the screen.
  static const bool gpu = has_gpu_render_node();
  if (!gpu)
    webkit_settings_set_hardware_acceleration_policy(s, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  const char* console = std::getenv("VESPERLUMEN_CONSOLE");
  webkit_settings_set_enable_write_console_messages_to_stdout(s, console && *console == '1');
  return s;
}

}  // namespace

std::string app_page_uri(std::string_view page) {
  while (!page.empty() && page.front() == '/') page.remove_prefix(1);
  return "app://localhost/" + std::string(page);
}

WindowRegistry::WindowRegistry(WebKitWebContext* context, bool automation)
    : context_(context), automation_(automation) {}

WindowRegistry::~WindowRegistry() {
  create_callbacks_.clear();
  any_destroy_.clear();
  while (!windows_.empty()) {
    Window* w = windows_.begin()->second.get();
    w->destroy_callbacks_.clear();
    gtk_widget_destroy(GTK_WIDGET(w->window_));  // forget() erases it
  }
}

Result<Window*> WindowRegistry::open(const WindowOptions& o) {
  if (!valid_label(o.label)) return fail("Invalid window label: " + o.label);
  if (windows_.count(o.label)) return fail("A window labelled " + o.label + " is already open");

  auto owned = std::make_unique<Window>();
  Window* w = owned.get();
  w->label_ = o.label;
  w->page_uri_ = app_page_uri(o.page);
  w->black_background_ = o.black_background;
  w->registry_ = this;

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  w->window_ = GTK_WINDOW(window);
  gtk_window_set_title(w->window_, o.title.c_str());
  gtk_window_set_decorated(w->window_, o.decorated);
  gtk_window_set_resizable(w->window_, o.resizable);
  gtk_window_set_keep_above(w->window_, o.keep_above);
  gtk_window_set_skip_taskbar_hint(w->window_, o.skip_taskbar);
  gtk_window_set_focus_on_map(w->window_, o.focus_on_map);
  if (accel_group_) gtk_window_add_accel_group(w->window_, accel_group_);

  // Every view of the window fills the overlay; a renewal's view lies on top.
  w->views_ = gtk_overlay_new();
  if (o.min_width > 0 || o.min_height > 0)
    gtk_widget_set_size_request(w->views_, o.min_width > 0 ? o.min_width : -1, o.min_height > 0 ? o.min_height : -1);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  if (o.menu_bar) gtk_box_pack_start(GTK_BOX(box), o.menu_bar, FALSE, FALSE, 0);
  if (o.fixed_view_size) {
    // A layout asks no size of its own and gives its child the size the child
    // asks for, so the view keeps its size when the window manager clamps the
    // window to the screen.
    w->fixed_holder_ = gtk_layout_new(nullptr, nullptr);
    gtk_layout_put(GTK_LAYOUT(w->fixed_holder_), w->views_, 0, 0);
    gtk_box_pack_start(GTK_BOX(box), w->fixed_holder_, TRUE, TRUE, 0);
    w->set_content_size(o.width, o.height);
  } else {
    gtk_box_pack_start(GTK_BOX(box), w->views_, TRUE, TRUE, 0);
  }
  gtk_container_add(GTK_CONTAINER(window), box);
  if (o.black_background) paint_black(window);
  // Sizes are the web view's: the menu bar comes on top of them, measured with
  // its items shown and in the window whose style it takes.
  int menu_height = 0;
  if (o.menu_bar) {
    gtk_widget_show_all(o.menu_bar);
    gtk_widget_get_preferred_height(o.menu_bar, nullptr, &menu_height);
  }
  if (!o.fixed_view_size) gtk_window_set_default_size(w->window_, o.width, o.height + menu_height);
  g_signal_connect(window, "destroy", G_CALLBACK(&WindowRegistry::on_window_destroy), w);

  windows_.emplace(o.label, std::move(owned));
  add_view(*w, false);
  if (o.maximized) gtk_window_maximize(w->window_);
  if (o.visible) gtk_widget_show_all(window);
  gtk_widget_grab_focus(GTK_WIDGET(w->page_->view));
  return w;
}

PageView& WindowRegistry::add_view(Window& w, bool successor) {
  auto& slot = successor ? w.successor_ : w.page_;
  slot = std::make_unique<PageView>();
  PageView* page = slot.get();
  page->successor = successor;
  page->content_manager = webkit_user_content_manager_new();
  WebKitSettings* settings = make_settings();
  WebKitWebsitePolicies* policies =
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  page->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager",
                                            page->content_manager, "settings", settings, "website-policies", policies,
                                            "is-controlled-by-automation", automation_ ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  g_object_unref(policies);
  if (w.black_background_) {
    const GdkRGBA black{0, 0, 0, 1};
    webkit_web_view_set_background_color(page->view, &black);
  }

  g_signal_connect(page->view, "decide-policy", G_CALLBACK(on_decide_policy), &w);
  g_signal_connect(page->view, "create", G_CALLBACK(on_create_web_view), &w);
  g_signal_connect(page->view, "script-dialog", G_CALLBACK(on_script_dialog), &w);
  g_signal_connect(page->view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &w);
  g_signal_connect(page->view, "load-changed", G_CALLBACK(&WindowRegistry::on_load_changed), &w);
  g_signal_connect(page->view, "close", G_CALLBACK(on_view_close), &w);

  GtkWidget* view = GTK_WIDGET(page->view);
  // Not seen until it takes over, but drawn all along (GDK skips a view that is fully
  // transparent, which then shows nothing for a few frames once it is made opaque).
  if (successor) gtk_widget_set_opacity(view, 1.0 / 255.0);
  gtk_overlay_add_overlay(GTK_OVERLAY(w.views_), view);
  for (auto& fn : create_callbacks_) fn(w, *page);
  webkit_web_view_load_uri(page->view, w.page_uri_.c_str());
  if (successor) gtk_widget_show(view);
  return *page;
}

void WindowRegistry::drop_view(Window& w, std::unique_ptr<PageView> page) {
  g_signal_handlers_disconnect_by_data(page->view, &w);
  gtk_widget_destroy(GTK_WIDGET(page->view));
  g_object_unref(page->content_manager);
}

void WindowRegistry::drop_successor(Window& w, const std::string& why) {
  if (!w.successor_) return;
  log_line("ERROR", "the page of window " + w.label() + " was not renewed: " + why);
  if (w.successor_timeout_) g_source_remove(w.successor_timeout_);
  w.successor_timeout_ = 0;
  drop_view(w, std::move(w.successor_));
}

// Runs fn on the window after ms, unless the window or its renewal is gone by then;
// replaces what was waiting before.
void WindowRegistry::after_successor(Window& w, guint ms, void (WindowRegistry::*fn)(Window&)) {
  struct Pending {
    WindowRegistry* registry;
    std::string label;
    void (WindowRegistry::*fn)(Window&);
  };
  if (w.successor_timeout_) g_source_remove(w.successor_timeout_);
  w.successor_timeout_ = g_timeout_add_full(
      G_PRIORITY_DEFAULT, ms,
      [](gpointer d) -> gboolean {
        auto* p = static_cast<Pending*>(d);
        Window* still = p->registry->find(p->label);
        if (still && still->successor_) {
          still->successor_timeout_ = 0;
          (p->registry->*(p->fn))(*still);
        }
        return G_SOURCE_REMOVE;
      },
      new Pending{this, w.label(), fn}, [](gpointer d) { delete static_cast<Pending*>(d); });
}

Status WindowRegistry::renew(std::string_view label, std::string handover_json) {
  Window* w = find(label);
  if (!w) return fail("No window labelled " + std::string(label) + " is open");
  if (w->successor_) return ok();
  add_view(*w, true).handover = std::move(handover_json);
  // A page that never says it is ready is given up, and the shown one stays.
  after_successor(*w, kSuccessorReadyMs, &WindowRegistry::give_up_successor);
  return ok();
}

void WindowRegistry::give_up_successor(Window& w) { drop_successor(w, "its new page did not get ready in time"); }

// From inside the new view's own signals: it is destroyed once they have returned.
void WindowRegistry::fail_successor(Window& w, std::string why) {
  w.successor_->failure = std::move(why);
  after_successor(w, 0, &WindowRegistry::drop_failed_successor);
}

void WindowRegistry::drop_failed_successor(Window& w) { drop_successor(w, std::string(w.successor_->failure)); }

void WindowRegistry::finish_renewal(std::string_view label, WebKitUserContentManager* from, bool ready) {
  Window* w = find(label);
  if (!w || !w->successor_ || w->successor_->content_manager != from) return;
  if (w->successor_->ready || !w->successor_->failure.empty()) return;
  if (!ready) return fail_successor(*w, "its new page could not take over");
  // The page has painted what it shows; the window gets that frame a moment later
  // (later still on a busy machine), so the new view is shown only after a pause.
  w->successor_->ready = true;
  after_successor(*w, kSuccessorSettleMs, &WindowRegistry::promote_successor);
}

void WindowRegistry::promote_successor(Window& w) {
  // The window's focus widget, also while another window is active: keys reach the
  // new page whenever the window gets the keyboard (Escape ends the presentation).
  const bool had_focus = gtk_widget_is_focus(GTK_WIDGET(w.page_->view));
  auto old = std::move(w.page_);
  w.page_ = std::move(w.successor_);
  w.page_->successor = false;
  gtk_widget_set_opacity(GTK_WIDGET(w.page_->view), 1.0);
  drop_view(w, std::move(old));
  if (had_focus) gtk_widget_grab_focus(GTK_WIDGET(w.page_->view));
}

std::vector<PageView*> Window::pages() const {
  std::vector<PageView*> out{page_.get()};
  if (successor_) out.push_back(successor_.get());
  return out;
}

PageView* Window::page_with(WebKitUserContentManager* content_manager) const {
  for (PageView* p : pages())
    if (p->content_manager == content_manager) return p;
  return nullptr;
}

PageView* Window::page_of(WebKitWebView* view) const {
  for (PageView* p : pages())
    if (p->view == view) return p;
  return nullptr;
}

void Window::set_content_size(int width, int height) {
  if (fixed_holder_) {
    gtk_widget_set_size_request(views_, width, height);
    gtk_layout_set_size(GTK_LAYOUT(fixed_holder_), width, height);
    // A size the program chose: the window manager keeps it even where the
    // window then reaches past the edge of the screen.
    GdkGeometry none{};
    gtk_window_set_geometry_hints(window_, nullptr, &none, GdkWindowHints(GDK_HINT_USER_POS | GDK_HINT_USER_SIZE));
  }
  gtk_window_set_default_size(window_, width, height);
  gtk_window_resize(window_, width, height);
}

void WindowRegistry::on_window_destroy(GtkWidget*, gpointer data) {
  auto* w = static_cast<Window*>(data);
  auto callbacks = std::move(w->destroy_callbacks_);
  for (auto& fn : callbacks) fn();
  std::string label = w->label_;
  WindowRegistry* registry = w->registry_;
  registry->forget(w);
  auto any = registry->any_destroy_;
  for (auto& fn : any) fn(label);
}

void WindowRegistry::forget(Window* w) {
  if (w->successor_timeout_) g_source_remove(w->successor_timeout_);
  for (PageView* p : w->pages()) g_object_unref(p->content_manager);
  windows_.erase(w->label_);
}

Window* WindowRegistry::find(std::string_view label) const {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

bool WindowRegistry::close(std::string_view label) {
  Window* w = find(label);
  if (!w) return false;
  gtk_widget_destroy(GTK_WIDGET(w->window_));
  return true;
}

std::vector<std::string> WindowRegistry::labels() const {
  std::vector<std::string> out;
  for (const auto& [label, w] : windows_) out.push_back(label);
  return out;
}

std::vector<Window*> WindowRegistry::windows() const {
  std::vector<Window*> out;
  for (const auto& [label, w] : windows_) out.push_back(w.get());
  return out;
}

}  // namespace vl
