/*
 * Checks the screen commands against FakeScreens, mostly by comparing the exact list of window
 * requests they make. Since the fake records requests in order, the expected lists also fix the
 * sequence of steps, not just their presence. Most tests set up monitors and open windows, call
 * one function and then read calls, open or scheduled; between stages they clear calls so that
 * each list covers one step. The last two tests look outward instead, at the events sent to a host
 * and at argument reading through the command registry.
 */
#include <gtest/gtest.h>

#include "support/recording_host.h"
#include "support/run_command.h"
#include "windows/fake_screens.h"
#include "windows/screen_rules.h"
#include "windows/screen_commands.h"

namespace vl::windows {
namespace {

using testing::FakeScreens;
using Calls = std::vector<std::string>;

TEST(OutputLabel, AcceptsOnlyStreamAndAsciiDigits) {
  for (const char* yes : {"out-stream", "out-0", "out-12", "out-007"}) EXPECT_TRUE(is_output_label(yes)) << yes;
  for (const char* no : {"out-", "out-1a", "out- 1", "out-stream ", "OUT-1", "Out-stream", "main", "id-0", "out-\u0661",
                         "out--1", "out-+1", ""}) {
    EXPECT_FALSE(is_output_label(no)) << no;
  }
}

TEST(ListMonitors, NamesAndMarksThePrimaryByPosition) {
  FakeScreens s;
  // A missing name and an empty one both fall back to "Display N", where N is the index plus one.
  // The first and third monitors share the corner 0,0, so both are marked primary: only the
  // position is compared.
  s.monitor_list = {{"HDMI-1", 1920, 1080, 0, 0}, {std::nullopt, 1280, 720, 1920, 0}, {"", 800, 600, 0, 0}};
  s.primary = std::optional<Point>(Point{0, 0});
  auto r = list_monitors(s);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->dump(),
            R"([{"index":0,"name":"HDMI-1","width":1920,"height":1080,"x":0,"y":0,"primary":true},)"
            R"({"index":1,"name":"Display 2","width":1280,"height":720,"x":1920,"y":0,"primary":false},)"
            R"({"index":2,"name":"Display 3","width":800,"height":600,"x":0,"y":0,"primary":true}])");

  // With no primary known, no monitor is marked, not even the one at 0,0.
  s.primary = std::optional<Point>();
  r = list_monitors(s);
  ASSERT_TRUE(r);
  for (const auto& m : *r) EXPECT_FALSE(m["primary"].get<bool>());

  s.monitors_fail = true;
  r = list_monitors(s);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "no monitors today");
}

TEST(OpenScreen, CreatesAndPlacesOnTheMonitorAtExactlyThatPositionLeavingTheKeyboardToTheControlWindow) {
  FakeScreens s;
  s.monitor_list = {{"A", 1920, 1080, 0, 0}, {"B", 1366, 768, 1920, 0}};
  // The corner 1920,0 is monitor B while the control window is on A, so the list ends with show
  // and has no focus. Fullscreen goes off before the move and on after it, so the window covers
  // the monitor it has just reached.
  ASSERT_TRUE(open_screen(s, "out-1", 1920, 0));
  EXPECT_EQ(s.calls, (Calls{"create_output out-1 VesperLumen Output", "fullscreen out-1 off", "move out-1 1920,0",
                            "fullscreen out-1 on", "show out-1"}));

  // Again, on the control window's monitor: the same window moves there and covers it, keyboard and all.
  s.calls.clear();
  // The label is already open, so there is no create line. The target is now the control window's
  // own corner, which adds the final focus.
  ASSERT_TRUE(open_screen(s, "out-1", 0, 0));
  EXPECT_EQ(s.calls, (Calls{"fullscreen out-1 off", "move out-1 0,0", "fullscreen out-1 on", "show out-1", "focus out-1"}));

  // The control window moved to the other monitor (or is not shown): the first one takes nothing from it.
  for (auto control : {std::optional<Point>(Point{1920, 0}), std::optional<Point>()}) {
    s.control = control;
    s.calls.clear();
    ASSERT_TRUE(open_screen(s, "out-0", 0, 0));
    EXPECT_EQ(s.calls.back(), "show out-0");
  }

  // The empty call list below shows that the control window's monitor is looked up before any
  // window is touched.
  s.control = fail("no control window today");
  s.calls.clear();
  auto r = open_screen(s, "out-0", 0, 0);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "no control window today");
  EXPECT_TRUE(s.calls.empty());
}

TEST(OpenScreen, RefusesBadLabelsAndVanishedMonitorsWithoutTouchingWindows) {
  FakeScreens s;
  s.monitor_list = {{"A", 1920, 1080, 0, 0}};
  auto r = open_screen(s, "main", 0, 0);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Invalid screen name.");
  // The point 0,1 lies inside monitor A but is not its corner, so it counts as a monitor that has
  // gone.
  r = open_screen(s, "out-0", 0, 1);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "That screen is not connected any more. Refresh the list.");
  EXPECT_FALSE(r.error().log) << "the program's own messages are not logged";
  EXPECT_TRUE(s.calls.empty());
}

TEST(OpenScreen, StopsAtTheFirstFailingStep) {
  FakeScreens s;
  s.monitor_list = {{"A", 1920, 1080, 0, 0}};
  // Create, fullscreen off and move succeed; the fourth request fails, so show is never asked for.
  s.fail_on = "fullscreen out-0 on";
  auto r = open_screen(s, "out-0", 0, 0);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "boom");
  EXPECT_TRUE(r.error().log) << "a failure of the desktop is logged";
  EXPECT_EQ(s.calls.back(), "fullscreen out-0 on");
  EXPECT_TRUE(s.exists("out-0"));  // created, left hidden
}

// A placed output is lost when no remaining monitor has exactly its corner. For out-3 the x of
// 3200 matches monitor C but the y of 720 does not, so a match on one axis is not enough.
TEST(LostMonitor, ClosesOnlyTheMonitorOutputsWhoseCornerNoMonitorHasAnyMore) {
  const std::vector<Monitor> left = {{"A", 1920, 1080, 0, 0}, {"C", 1280, 720, 3200, 0}};
  const std::vector<PlacedOutput> placed = {
      {"out-0", {0, 0}},        // still there
      {"out-1", {1920, 0}},     // unplugged
      {"out-2", {3200, 0}},     // still there
      {"out-3", {3200, 720}},   // moved away from there
      {"out-stream", {500, 0}}, // an ordinary window: stays wherever it is
      {"id-1", {2347, 240}},    // an overlay closes by itself
  };
  EXPECT_EQ(outputs_without_monitor(placed, left), (std::vector<std::string>{"out-1", "out-3"}));
  // With no monitors left, all numbered outputs are lost, yet the stream window and the overlay
  // are still left out.
  EXPECT_EQ(outputs_without_monitor(placed, {}), (std::vector<std::string>{"out-0", "out-1", "out-2", "out-3"}));
}

TEST(StreamWindow, OneWindowSizedCentredAndBehindTheControlWindowEveryTime) {
  FakeScreens s;
  ASSERT_TRUE(open_stream_window(s));
  // The second call finds the window open and skips the create line, but repeats the resize,
  // centring, show and placement behind the control window.
  ASSERT_TRUE(open_stream_window(s));
  EXPECT_EQ(s.calls, (Calls{"create_output out-stream VesperLumen Stream 960x540", "resize out-stream 1920x1080",
                            "center out-stream", "show out-stream", "behind out-stream", "resize out-stream 1920x1080",
                            "center out-stream", "show out-stream", "behind out-stream"}));
}

TEST(CloseScreens, TouchOnlyOutputWindows) {
  FakeScreens s;
  // The label out-x has the prefix but no digits, so it is not an output label and must survive
  // closing all screens.
  s.open = {"main", "out-0", "out-stream", "id-0", "out-x"};
  ASSERT_TRUE(close_screen(s, "main"));
  ASSERT_TRUE(close_screen(s, "id-0"));
  ASSERT_TRUE(close_screen(s, "out-5"));  // not open: nothing to do
  EXPECT_TRUE(s.calls.empty());
  ASSERT_TRUE(close_screen(s, "out-0"));
  EXPECT_EQ(s.calls, (Calls{"close out-0"}));

  // The earlier close removed out-0 from the set, so it is put back before all screens are closed.
  s.open.insert("out-0");
  s.open.insert("out-3");
  s.calls.clear();
  s.fail_on = "close out-0";  // an error does not stop the others
  ASSERT_TRUE(close_all_screens(s));
  // The order is the sorted one from labels(). The failed close of out-0 is recorded and the loop
  // goes on; out-0 then stays in the open set.
  EXPECT_EQ(s.calls, (Calls{"close out-0", "close out-3", "close out-stream"}));
  EXPECT_EQ(s.open, (std::set<std::string>{"id-0", "main", "out-0", "out-x"}));

  s.fail_on = "close out-0";
  // Closing a single screen reports the error that closing all of them passes over.
  auto r = close_screen(s, "out-0");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "boom");
}

TEST(Identify, CentresAThirdSizedOverlayOnEachMonitorAndClosesThemTogether) {
  FakeScreens s;
  // Each side is divided by three and rounded down. For A that is 640x360 at (1920-640)/2 = 640
  // and (1080-360)/2 = 360. For C it is 341x256 at -1024 + 683/2 = -683 and 100 + 512/2 = 356, so
  // negative corners work too.
  s.monitor_list = {{"A", 1920, 1080, 0, 0}, {"B", 1366, 768, 1920, 0}, {"C", 1024, 768, -1024, 100}};
  // Monitor B has index 1, so its overlay is skipped entirely: it gets no requests and is not
  // scheduled to close a second time.
  s.open = {"id-1"};  // still showing from an earlier call
  ASSERT_TRUE(identify_screens(s));
  EXPECT_EQ(s.calls, (Calls{"create_overlay id-0", "resize id-0 640x360", "move id-0 640,360", "show id-0",
                            "create_overlay id-2", "resize id-2 341x256", "move id-2 -683,356", "show id-2"}));
  ASSERT_EQ(s.scheduled.size(), 1u);
  EXPECT_EQ(s.scheduled[0].first, (Calls{"id-0", "id-2"}));
  EXPECT_EQ(s.scheduled[0].second, std::chrono::milliseconds(2500));
  // B is checked directly because it was skipped above: 1366/3 gives 455, and 1920 + 911/2 gives
  // 2375.
  EXPECT_EQ(overlay_rect({"B", 1366, 768, 1920, 0}), (Rect{2375, 256, 455, 256}));
}

TEST(Identify, AFailedStepStillClosesTheOverlaysAlreadyMade) {
  FakeScreens s;
  s.monitor_list = {{"A", 1920, 1080, 0, 0}, {"B", 1920, 1080, 1920, 0}};
  // By the time the move fails, id-1 has been created, so it must be in the scheduled list with
  // id-0 or it would stay on screen.
  s.fail_on = "move id-1";
  auto r = identify_screens(s);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "boom");
  ASSERT_EQ(s.scheduled.size(), 1u);
  EXPECT_EQ(s.scheduled[0].first, (Calls{"id-0", "id-1"}));
}

TEST(ScreenClosed, ReportedForOutputWindowsOnly) {
  vl::testing::RecordingHost host;
  // Five events go in and two come out: the other event on out-2 and the destroyed overlay and
  // main window are ignored.
  on_output_window_event("out-stream", WindowEvent::Destroyed, host);
  on_output_window_event("out-2", WindowEvent::Destroyed, host);
  on_output_window_event("out-2", WindowEvent::Other, host);
  on_output_window_event("id-0", WindowEvent::Destroyed, host);
  on_output_window_event("main", WindowEvent::Destroyed, host);
  ASSERT_EQ(host.events.size(), 2u);
  EXPECT_EQ(host.events[0].label, "");
  EXPECT_EQ(host.events[0].name, "screen:closed");
  EXPECT_EQ(host.events[0].payload, Json("out-stream"));
  EXPECT_EQ(host.events[1].payload, Json("out-2"));
}

TEST(ScreenCommands, ReadTheirArgumentsStrictly) {
  FakeScreens s;
  s.monitor_list = {{"A", 1920, 1080, 0, 0}};
  CommandRegistry registry;
  register_screen_commands(registry, s);
  // Goes through the registry by command name, so the JSON arguments are read and checked as in a
  // real call.
  auto call = [&](Json args) { return vl::testing::run_named(registry, "open_screen", std::move(args), nullptr, nullptr); };
  EXPECT_TRUE(call({{"label", "out-0"}, {"x", 0}, {"y", 0}}));
  // A fraction is refused rather than rounded, and the message has to name the argument at fault.
  auto bad = call({{"label", "out-0"}, {"x", 1.5}, {"y", 0}});
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().message.find("`x`"), std::string::npos) << bad.error();
  EXPECT_FALSE(call({{"label", "out-0"}, {"y", 0}}));
  EXPECT_FALSE(call({{"label", 5}, {"x", 0}, {"y", 0}}));
}

}  // namespace
}  // namespace vl::windows
