// Commands that need windows (output screens, monitors) are installed by the
// .cpp files of this folder through a static installer, run once at start
// after the frame's own commands and before the dispatcher is built:
//
//   namespace {
//   void install(vl::WindowCommandContext& ctx) {
//     ctx.registry.set("close_all_screens", [&windows = ctx.windows](vl::CommandCall&) -> vl::Result<vl::OJson> {
//       vl::run_on_main_sync([&] { ... windows.close(label) ... });
//       return vl::OJson(nullptr);
//     });
//   }
//   const vl::WindowCommandsInstaller installer(&install);
//   }  // namespace
//
// Command bodies run on pool threads: every GTK call goes through
// run_on_main / run_on_main_sync (platform/main_thread.h).
#pragma once
#include "lib/command.h"
#include "lib/host.h"

namespace vl {

class WindowRegistry;

struct WindowCommandContext {
  CommandRegistry& registry;
  WindowRegistry& windows;
  Host& host;
};

class WindowCommandsInstaller {
 public:
  using Fn = void (*)(WindowCommandContext&);
  explicit WindowCommandsInstaller(Fn fn);
};

// Runs every installer (main calls it once).
void install_window_commands(WindowCommandContext& ctx);

}  // namespace vl
