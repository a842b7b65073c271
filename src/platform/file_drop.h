// Files dragged onto the control window become page events of that window:
//   "drag:enter" {paths: [...]}  files are dragged into the window
//   "drag:leave" null            they leave it again (also sent right before a drop)
//   "drag:drop"  {paths: [...]}  they are dropped
// The page itself never navigates to a dropped file (the navigation policy
// refuses anything outside the app scheme).
#pragma once
#include <string>
#include <vector>

namespace vl {

class Window;
class WindowRegistry;

inline constexpr const char* kDragEnterEvent = "drag:enter";
inline constexpr const char* kDragLeaveEvent = "drag:leave";
inline constexpr const char* kDragDropEvent = "drag:drop";

void attach_file_drop(Window& window, WindowRegistry& windows);

// Local file paths of a text/uri-list; other URIs are skipped.
std::vector<std::string> paths_of_uris(char** uris);

}  // namespace vl
