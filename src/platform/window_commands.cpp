/*
 * Collects functions passed to static installers and runs them in registration order with the
 * caller's context.
 */
#include "platform/window_commands.h"

#include <vector>

namespace vl {
namespace {

// Built on first use, so installers in other files can register whatever the order of static
// initialization.
std::vector<WindowCommandsInstaller::Fn>& installers() {
  static std::vector<WindowCommandsInstaller::Fn> list;
  return list;
}

}  // namespace

WindowCommandsInstaller::WindowCommandsInstaller(Fn fn) { installers().push_back(fn); }

void install_window_commands(WindowCommandContext& ctx) {
  for (auto fn : installers()) fn(ctx);
}

}  // namespace vl
