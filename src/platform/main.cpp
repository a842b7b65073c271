// The program: GTK start, File menu, set-up step, commands, control window, event loop.
#include <gtk/gtk.h>
#include <jsc/jsc.h>

#include <cstdio>
#include <cstring>

#include "core/executor.h"
#include "app/all_commands.h"
#include "lib/dispatch.h"
#include "lib/panic.h"
#include "app/setup.h"
#include "platform/bridge.h"
#include "platform/close_guard.h"
#include "platform/control_window.h"
#include "platform/drawing/x_shared_memory.h"
#include "platform/file_menu.h"
#include "platform/freed_memory.h"
#include "platform/gtk_host.h"
#include "platform/media_guard.h"
#include "platform/program_endpoints.h"
#include "platform/screens.h"
#include "platform/start_failure.h"
#include "platform/threading/main_thread.h"
#include "platform/web_context.h"
#include "platform/window_registry.h"

namespace {

bool has_flag(int argc, char** argv, const char* flag) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], flag) == 0) return true;
  return false;
}

void hide_every_window() {
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) gtk_widget_hide(GTK_WIDGET(w->data));
  g_list_free(windows);
}

}  // namespace

int main(int argc, char** argv) {
  vl::mark_main_thread();
  const bool automation = has_flag(argc, argv, "--automation");
  // Output windows are placed on monitors by position, which only X11 allows;
  // under Wayland the program runs through XWayland when it can.
  gdk_set_allowed_backends("x11,*");
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "vesperlumen: cannot open the display\n");
    return 1;
  }
  vl::limit_x_shared_memory();

  auto menu = vl::build_file_menu();
  auto paths = vl::default_setup_paths();
  if (!paths) vl::stop_start("setup failed: " + paths.error().message);
  auto dbs = vl::setup(*paths);
  if (!dbs && dbs.error() == vl::kAlreadyRunning) vl::end_start(dbs.error().message);
  if (!dbs) vl::stop_start("setup failed: " + dbs.error().message);

  const vl::Endpoints endpoints = vl::program_endpoints();
  WebKitWebContext* context = vl::create_web_context((*dbs)->app_dir, (*dbs)->media_dir, endpoints.update.host);
  vl::WindowRegistry windows(context, automation);
  vl::watch_media_guard(windows, (*dbs)->media_dir);
  windows.set_accel_group(menu->accel_group);
  if (automation) vl::enable_automation(context, windows);
  // The script engine replaces the crash report's fatal-signal handlers with
  // its own (which cannot run on an overflowed stack) when it first starts:
  // started now (after automation, whose inspector must come first), the crash
  // report takes them back. Those handlers serve code the engine compiles,
  // and no page runs in this process.
  g_object_unref(jsc_context_new());
  vl::reinstall_fatal_signal_handlers();
  vl::GtkHost host(windows);
  vl::GtkScreens screens(windows);
  vl::report_closed_output_windows(windows, host);
  screens.watch_monitors(host);

  vl::CommandRegistry registry;
  vl::register_all_commands(registry, {screens}, endpoints);

  vl::Executor executor;
  vl::Dispatcher dispatcher(std::move(registry), **dbs, host, executor);
  vl::Bridge bridge(windows, dispatcher, **dbs);

  vl::CloseGuard close_guard(windows);
  bridge.on_quit(&vl::CloseGuard::quit);
  menu->on_activate = [&host, &close_guard](std::string_view id) {
    if (id == "quit") return close_guard.request_quit();
    if (auto event = vl::menu_event_for(id)) host.emit(*event, nullptr);
  };
  auto main_window = windows.open(vl::control_window_options(*menu));
  if (!main_window) vl::stop_start("cannot open the control window: " + main_window.error().message);
  close_guard.guard(**main_window);
  (*main_window)->on_destroy(&vl::CloseGuard::quit);

  const guint trim = vl::give_back_freed_memory_periodically(executor);
  gtk_main();
  // No trim is posted to a pool that is stopping.
  g_source_remove(trim);
  // Commands still running finish (a save among them) and their answers and
  // window calls still run here, not on the pool's threads. The windows go
  // first: what is asked of them now would no longer be answered.
  hide_every_window();
  vl::finish_serving_main([&executor] { executor.stop(); });
  return 0;
}
