// The program's windows by label. Each window is one GtkWindow holding one
// WebKitWebView with its own WebKitUserContentManager, so a bridge message is
// always known to come from that window's native label.
//
// Use from window commands (for example the output screens):
//
//   // All of this must run on the GTK main thread; from a command body use
//   // run_on_main_sync (platform/threading/main_thread.h).
//   WindowOptions o;
//   o.label = "out-0"; o.page = "output.html"; o.title = "Output 1";
//   o.width = 1280; o.height = 720; o.decorated = false;
//   auto win = windows.open(o);              // error text when the label is taken or invalid
//   if (win) {
//     gtk_window_move((*win)->gtk_window(), x, y);
//     gtk_window_fullscreen((*win)->gtk_window());
//     (*win)->on_destroy([host, label = o.label] { host->emit("screen:closed", label); });
//   }
//   windows.close("out-0");                  // false when no such window
//   windows.labels();                        // every open label, sorted
//
// A window is destroyed when the operator closes it, when close() is called, or
// when its page closes it; its destroy callbacks then run once on the main thread
// and the Window object is freed right after, so do not keep the pointer beyond
// that. Windows open hidden only when `visible` is false; show them with
// gtk_widget_show_all(GTK_WIDGET(win->gtk_window())).
//
// Commands reach windows through the desktop services that main hands to
// register_all_commands (GtkScreens for the output screens).
//
// A window's page can be renewed: renew() loads the same page in a fresh web view
// (and so a fresh web process) on top of the shown one, invisible; events reach
// both; once the new page calls finish_renewal(ready=true) it is shown and the old
// view and its process go. An output window uses this to give back what the web
// engine keeps of every slide it has drawn.
// Under --automation every view is created for WebKitWebDriver, so each window is
// one of the WebDriver session's window handles.
#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "lib/save_dialog_paths.h"

namespace vl {

struct WindowOptions {
  std::string label;                // "main", "out-0", "out-stream", "id-0", ...
  std::string page = "index.html";  // path under the app scheme
  std::string title;
  int width = 800;                  // size of the web view in logical pixels (a menu
  int height = 600;                 // bar comes on top of it)
  int min_width = 0;                // minimum size of the web view; 0: none
  int min_height = 0;
  bool maximized = false;
  bool decorated = true;
  bool resizable = true;
  bool visible = true;              // shown at once
  bool keep_above = false;
  bool skip_taskbar = false;
  bool focus_on_map = true;
  // The web view keeps exactly width x height whatever size the window manager
  // gives the window (the stream window, which broadcasting software captures).
  bool fixed_view_size = false;
  // The window and its web view are black until the page first paints, not the
  // toolkit's light grey and white: a dark page (an output or an overlay) opens
  // on a projector with no bright flash.
  bool black_background = false;
  // Packed above the web view (the control window's menu bar).
  GtkWidget* menu_bar = nullptr;
};

// One web view of a window with its own content manager, so the bridge knows
// which of the window's pages a message came from.
struct PageView {
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* content_manager = nullptr;
  // Events the page listens to; the bridge delivers only these. Cleared when a
  // new document loads.
  std::multiset<std::string> listened;
  bool successor = false;  // loading, unseen, to take the shown page's place
  bool ready = false;      // a successor that said it shows what the page shows
  std::string failure;     // why a successor is being dropped
  std::string handover = "null";  // JSON the shown page left for the successor
  gint64 last_crash_us = 0;
};

class Window {
 public:
  const std::string& label() const { return label_; }
  GtkWindow* gtk_window() const { return window_; }
  // The shown page's view.
  WebKitWebView* web_view() const { return page_->view; }

  // Sets the size of the web view (logical pixels) and fits the window to it;
  // before the window is shown this is the size it opens with.
  void set_content_size(int width, int height);

  // Runs when the window is destroyed, before the Window object goes away.
  void on_destroy(std::function<void()> fn) { destroy_callbacks_.push_back(std::move(fn)); }

  // Events the shown page listens to.
  std::multiset<std::string>& listened_events() { return page_->listened; }

  // The shown page, then the one loading to take its place while the page is renewed.
  std::vector<PageView*> pages() const;
  // The page whose content manager that is; null for none of this window's.
  PageView* page_with(WebKitUserContentManager* content_manager) const;

 private:
  friend class WindowRegistry;
  PageView* page_of(WebKitWebView* view) const;

  std::string label_;
  std::string page_uri_;
  bool black_background_ = false;
  GtkWindow* window_ = nullptr;
  std::unique_ptr<PageView> page_;
  std::unique_ptr<PageView> successor_;
  guint successor_timeout_ = 0;
  GtkWidget* views_ = nullptr;         // the GtkOverlay that stacks the window's views
  GtkWidget* fixed_holder_ = nullptr;  // the GtkLayout around a fixed-size view
  std::vector<std::function<void()>> destroy_callbacks_;
  class WindowRegistry* registry_ = nullptr;
};

class WindowRegistry {
 public:
  // `automation`: views are created for WebKitWebDriver to drive.
  WindowRegistry(WebKitWebContext* context, bool automation);
  ~WindowRegistry();
  WindowRegistry(const WindowRegistry&) = delete;
  WindowRegistry& operator=(const WindowRegistry&) = delete;

  // Called for every new view of a window (its first, and each renewal's) before
  // its page loads (the page bridge attaches itself here).
  void on_create(std::function<void(Window&, PageView&)> fn) { create_callbacks_.push_back(std::move(fn)); }
  // Called for every window that is destroyed, after its own callbacks.
  void on_any_destroy(std::function<void(const std::string& label)> fn) { any_destroy_.push_back(std::move(fn)); }

  // Shortcuts of the whole program, added to every window opened from now on.
  void set_accel_group(GtkAccelGroup* group) { accel_group_ = group; }

  Result<Window*> open(const WindowOptions& options);
  Window* find(std::string_view label) const;
  bool close(std::string_view label);

  // Starts loading a fresh copy of the window's page, unseen, which
  // can read `handover_json` (what the shown page left for it); nothing to do while
  // one is loading already.
  Status renew(std::string_view label, std::string handover_json);
  // The new page's answer: ready, it takes the shown page's place; not ready, it
  // goes. Answers from any other page are ignored.
  void finish_renewal(std::string_view label, WebKitUserContentManager* from, bool ready);
  std::vector<std::string> labels() const;
  std::vector<Window*> windows() const;

  WebKitWebContext* web_context() const { return context_; }
  bool automation() const { return automation_; }
  // What the save dialogs of every window returned.
  SaveDialogPaths& save_dialog_paths() { return save_dialog_paths_; }

 private:
  static void on_window_destroy(GtkWidget*, gpointer self_window);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self_window);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self_window);
  // The window's first view, or the renewal's; in place before the create callbacks run.
  PageView& add_view(Window& w, bool successor);
  void drop_view(Window& w, std::unique_ptr<PageView> page);
  void drop_successor(Window& w, const std::string& why);
  void give_up_successor(Window& w);
  void fail_successor(Window& w, std::string why);
  void drop_failed_successor(Window& w);
  void promote_successor(Window& w);
  void after_successor(Window& w, guint ms, void (WindowRegistry::*fn)(Window&));
  void forget(Window* w);

  WebKitWebContext* context_;
  bool automation_;
  GtkAccelGroup* accel_group_ = nullptr;
  std::map<std::string, std::unique_ptr<Window>, std::less<>> windows_;
  std::vector<std::function<void(Window&, PageView&)>> create_callbacks_;
  std::vector<std::function<void(const std::string&)>> any_destroy_;
  SaveDialogPaths save_dialog_paths_;
};

// "app://localhost/" + page.
std::string app_page_uri(std::string_view page);

}  // namespace vl
