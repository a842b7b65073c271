/*
 * Fills the options of the window labelled "main" with fixed values; only the menu bar comes from
 * the caller's `menu`.
 */
#include "platform/control_window.h"

namespace vl {

WindowOptions control_window_options(const FileMenu& menu) {
  WindowOptions o;
  o.label = "main";
  o.page = "index.html";
  o.title = "VesperLumen";
  o.width = 1200;
  o.height = 760;
  o.min_width = 800;
  o.min_height = 500;
  o.maximized = true;
  o.menu_bar = menu.bar;
  return o;
}

}  // namespace vl
