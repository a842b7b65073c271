// Closing the control window (the window manager's close, File > Quit) goes
// through the control page: it gets "app:close-requested" with {presenting,
// keys}, saves its pending edits and answers through the bridge's quit, after
// asking the operator while an output window is open. `keys` counts the key
// presses handed to the page since it loaded: a close can overtake keys still
// queued for a busy page, and the page waits for them before it saves. With
// nothing presenting the program quits by itself after kCloseFlushWaitMs; with
// no page to ask (crashed, still loading) it quits at once.
#pragma once
#include <webkit2/webkit2.h>

#include <string_view>

#include "platform/pure/key_press_count.h"

namespace vl {

class Window;
class WindowRegistry;

inline constexpr std::string_view kCloseRequestedEvent = "app:close-requested";
inline constexpr unsigned kCloseFlushWaitMs = 8000;

class CloseGuard {
 public:
  explicit CloseGuard(WindowRegistry& windows) : windows_(windows) {}
  CloseGuard(const CloseGuard&) = delete;
  CloseGuard& operator=(const CloseGuard&) = delete;

  // Takes over the control window's close button and shortcut.
  void guard(Window& control);
  // Quits, or asks the page first while presenting.
  void request_quit();
  // The operator said yes.
  static void quit();

 private:
  static gboolean on_key(GtkWidget*, GdkEvent*, gpointer self);
  static void on_load(WebKitWebView*, WebKitLoadEvent event, gpointer self);

  WindowRegistry& windows_;
  KeyPressCount keys_;  // key presses handed to the control page since it loaded
};

}  // namespace vl
