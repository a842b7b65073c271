#include "windows/screen_commands.h"

#include "windows/stream_size.h"

// A failure of the desktop is marked for the log and becomes the command's answer.
namespace vl::windows {
namespace {

const OJson kNull = OJson();

}  // namespace

Result<OJson> list_monitors(ScreenBackend& screens) {
  auto primary = VL_TRY(logged(screens.primary_monitor()));
  auto monitors = VL_TRY(logged(screens.monitors()));
  return to_json(describe_monitors(monitors, primary));
}

Result<OJson> open_screen(ScreenBackend& screens, std::string_view label, std::int32_t x, std::int32_t y) {
  if (!is_output_label(label)) return fail(std::string(kInvalidScreenName));
  auto monitors = VL_TRY(logged(screens.monitors()));
  auto target = monitor_at(monitors, x, y);
  if (!target) return fail(std::string(kScreenGone));
  const Monitor& m = monitors[*target];
  // The operator keeps the keyboard and the control window stays in sight; only
  // an output put on the control window's own screen covers it, as asked.
  const auto control = VL_TRY(logged(screens.control_monitor()));
  const bool covers_control = control == Point{m.x, m.y};
  if (!screens.exists(label)) {
    VL_CHECK(logged(screens.create_output({std::string(label), std::string(kOutputTitle), std::nullopt})));
  }
  // Full screen off first, so that a window already open moves to the new monitor.
  VL_CHECK(logged(screens.set_fullscreen(label, false)));
  VL_CHECK(logged(screens.move(label, m.x, m.y)));
  VL_CHECK(logged(screens.set_fullscreen(label, true)));
  VL_CHECK(logged(screens.show(label)));
  if (covers_control) VL_CHECK(logged(screens.focus(label)));
  return kNull;
}

Result<OJson> open_stream_window(ScreenBackend& screens) {
  if (!screens.exists(kStreamLabel)) {
    VL_CHECK(logged(screens.create_output(
        {std::string(kStreamLabel), std::string(kStreamTitle), std::pair<int, int>{960, 540}})));
  }
  VL_CHECK(logged(screens.resize(kStreamLabel, kStreamWidth, kStreamHeight)));
  VL_CHECK(logged(screens.center(kStreamLabel)));
  VL_CHECK(logged(screens.show(kStreamLabel)));
  // An ordinary window as large as a screen: it would hide the control window
  // on its own screen; capture software reads it behind.
  VL_CHECK(logged(screens.keep_behind_control(kStreamLabel)));
  return kNull;
}

Result<OJson> close_screen(ScreenBackend& screens, std::string_view label) {
  if (is_output_label(label) && screens.exists(label)) VL_CHECK(logged(screens.close(label)));
  return kNull;
}

Result<OJson> close_all_screens(ScreenBackend& screens) {
  for (const auto& label : screens.labels()) {
    if (is_output_label(label)) (void)screens.close(label);  // the others still close
  }
  return kNull;
}

Result<OJson> identify_screens(ScreenBackend& screens) {
  auto monitors = VL_TRY(logged(screens.monitors()));
  std::vector<std::string> made;
  // Overlays made before a failing step still close on time: they sit above
  // everything in the middle of a screen and have no frame to close them by.
  auto finish = [&](Status s) -> Result<OJson> {
    screens.close_later(made, kIdentifyDuration);
    if (!s) return logged(fail(std::move(s).error()));
    return kNull;
  };
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    std::string label = overlay_label(i);
    if (screens.exists(label)) continue;
    if (auto s = screens.create_overlay(label); !s) return finish(s);
    made.push_back(label);
    const Rect r = overlay_rect(monitors[i]);
    if (auto s = screens.resize(label, r.width, r.height); !s) return finish(s);
    if (auto s = screens.move(label, r.x, r.y); !s) return finish(s);
    if (auto s = screens.show(label); !s) return finish(s);
  }
  return finish(ok());
}

void on_output_window_event(std::string_view label, WindowEvent event, Host& host) {
  if (event != WindowEvent::Destroyed || !is_output_label(label)) return;
  host.emit(kScreenClosedEvent, Json(std::string(label)));
}

void register_screen_commands(CommandRegistry& registry, ScreenBackend& screens) {
  ScreenBackend* s = &screens;
  registry.add({"list_monitors", Pool::Worker, [s](CommandCall&) { return list_monitors(*s); }});
  registry.add({"open_screen", Pool::Worker, [s](CommandCall& call) -> Result<OJson> {
                  auto label = VL_TRY(call.arg<std::string>("label"));
                  auto x = VL_TRY(call.arg<std::int32_t>("x"));
                  auto y = VL_TRY(call.arg<std::int32_t>("y"));
                  return open_screen(*s, label, x, y);
                }});
  registry.add({"close_screen", Pool::Worker, [s](CommandCall& call) -> Result<OJson> {
                  auto label = VL_TRY(call.arg<std::string>("label"));
                  return close_screen(*s, label);
                }});
  registry.add({"close_all_screens", Pool::Worker, [s](CommandCall&) { return close_all_screens(*s); }});
  registry.add({"identify_screens", Pool::Worker, [s](CommandCall&) { return identify_screens(*s); }});
  registry.add({"open_stream_window", Pool::Worker, [s](CommandCall&) { return open_stream_window(*s); }});
}

}  // namespace vl::windows
