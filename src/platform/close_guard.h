// Closing the control window (the window manager's close, File > Quit) goes
// through the control page: it gets "app:close-requested" with {presenting},
// saves its pending edits and answers through the bridge's quit, after asking
// the operator while an output window is open. With nothing presenting the
// program quits by itself after kCloseFlushWaitMs; with no page to ask
// (crashed, still loading) it quits at once.
#pragma once
#include <string_view>

namespace vl {

class Window;
class WindowRegistry;

inline constexpr std::string_view kCloseRequestedEvent = "app:close-requested";
inline constexpr unsigned kCloseFlushWaitMs = 2000;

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
  WindowRegistry& windows_;
};

}  // namespace vl
