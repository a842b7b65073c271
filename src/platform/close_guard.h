// Closing the control window while an output window is open (the window
// manager's close, File > Quit) asks the control page first: the page gets
// "app:close-requested" and answers through the bridge's quit when the
// operator confirms. With nothing presenting, or no page to ask (crashed,
// still loading), the program quits at once.
#pragma once
#include <string_view>

namespace vl {

class Window;
class WindowRegistry;

inline constexpr std::string_view kCloseRequestedEvent = "app:close-requested";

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
