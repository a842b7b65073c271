// A desktop of monitors and windows that records every request, and can fail one.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "windows/screen_backend.h"

namespace vl::windows::testing {

// Stands in for the desktop in tests: queries answer from the public fields, and window requests
// become text lines in calls. Requests go through record, which stores the line before it decides
// on failure, so a failed step still shows up in calls. The set of open windows changes only after
// a create or close has succeeded. A test fills the fields first, runs the code under test, then
// compares calls, open and scheduled.
class FakeScreens : public ScreenBackend {
 public:
  std::vector<Monitor> monitor_list;
  // By default no monitor is primary, while the control window sits on the monitor whose corner is
  // 0,0.
  Result<std::optional<Point>> primary = std::optional<Point>();
  Result<std::optional<Point>> control = std::optional<Point>(Point{0, 0});
  std::set<std::string> open;
  std::vector<std::string> calls;  // "op label args"
  // A prefix can match more than one call: "close out-1" also fails "close out-12".
  std::string fail_on;             // a call text prefix that fails with "boom"
  std::vector<std::pair<std::vector<std::string>, std::chrono::milliseconds>> scheduled;
  bool monitors_fail = false;

  Result<std::vector<Monitor>> monitors() override {
    if (monitors_fail) return fail("no monitors today");
    return monitor_list;
  }
  Result<std::optional<Point>> primary_monitor() override { return primary; }
  Result<std::optional<Point>> control_monitor() override { return control; }
  bool exists(std::string_view label) override { return open.contains(std::string(label)); }
  // A std::set iterates in sorted order, so labels come out as "id-0", "main", "out-0" whatever
  // the order of opening.
  std::vector<std::string> labels() override { return {open.begin(), open.end()}; }

  Status create_output(const OutputWindowSpec& spec) override {
    std::string size = spec.inner_size ? " " + std::to_string(spec.inner_size->first) + "x" +
                                             std::to_string(spec.inner_size->second)
                                       : "";
    VL_CHECK(record("create_output " + spec.label + " " + spec.title + size));
    open.insert(spec.label);
    return ok();
  }
  Status create_overlay(std::string_view label) override {
    VL_CHECK(record("create_overlay " + std::string(label)));
    open.insert(std::string(label));
    return ok();
  }
  Status set_fullscreen(std::string_view label, bool on) override {
    return record("fullscreen " + std::string(label) + (on ? " on" : " off"));
  }
  Status move(std::string_view label, std::int64_t x, std::int64_t y) override {
    return record("move " + std::string(label) + " " + std::to_string(x) + "," + std::to_string(y));
  }
  Status resize(std::string_view label, std::uint32_t w, std::uint32_t h) override {
    return record("resize " + std::string(label) + " " + std::to_string(w) + "x" + std::to_string(h));
  }
  Status center(std::string_view label) override { return record("center " + std::string(label)); }
  Status show(std::string_view label) override { return record("show " + std::string(label)); }
  Status focus(std::string_view label) override { return record("focus " + std::string(label)); }
  Status keep_behind_control(std::string_view label) override { return record("behind " + std::string(label)); }
  Status close(std::string_view label) override {
    VL_CHECK(record("close " + std::string(label)));
    // Reached only when record succeeded, so a window whose close failed still counts as open.
    open.erase(std::string(label));
    return ok();
  }
  void close_later(std::vector<std::string> labels, std::chrono::milliseconds delay) override {
    // Nothing is closed here and calls gets no line; a test reads the labels and the delay from
    // scheduled.
    scheduled.emplace_back(std::move(labels), delay);
  }

 private:
  Status record(std::string call) {
    calls.push_back(call);
    // Every string starts with the empty string, so without the first check an unset fail_on would
    // fail every request.
    if (!fail_on.empty() && call.starts_with(fail_on)) return fail("boom");
    return ok();
  }
};

}  // namespace vl::windows::testing
