// Times key presses to what the screen shows: presses real keys through the X
// test extension and reads a region of the screen back until its pixels change.
//
//   screen_latency floor COUNT
//       the web engine's own floor: a blank 1920x1080 WebKitGTK window with one
//       text field; each key is timed until its letter is on the screen.
//   screen_latency live COUNT [X Y [GAP_MS]]
//       the floor of the live path: a key in a first window of the engine goes to
//       the host as a page message, the host has a second window (another web
//       process, 1920x1080 at X, Y, never focused) change the text of a whole
//       slide; each key is timed until that text changes on the screen, the next
//       sent GAP_MS (120) after. Also prints when the host got each message,
//       when the second page ran the change, when it had painted it and when
//       the host drew it. VL_FLOOR_ACCELERATION and VL_FLOOR_FEATURES (see
//       engine_floor.cpp) draw both windows otherwise, to compare with.
//   screen_latency blank COUNT
//       the floor of a start and of idle memory: COUNT blank 1920x1080 windows
//       of the engine side by side, each in its own web process, until killed.
//   screen_latency keys AREA GAP_MS[/SETTLE_MS] KEY...
//       each key (an X keysym name: a, BackSpace, ...) is timed until the area
//       changes; GAP_MS passes between a change and the next key; -1 when
//       nothing changed within 5 s. With SETTLE_MS, each is also timed until
//       its last change before the area stayed still that long ("settled"),
//       and the gap starts from there.
//   screen_latency clicks AREA GAP_MS[/SETTLE_MS] X,Y...
//       as keys, with a click of the first button at each point of the screen.
//   screen_latency watch AREA SETTLE_MS TIMEOUT_MS
//       reads the area until it changes and then settles, for a program that
//       another starts once "watching" is on standard error; prints the wall
//       clock (epoch ms) of the first read, the first change and the settling.
//   screen_latency type AREA INTERVAL_MS TEXT
//       types TEXT at one letter every INTERVAL_MS, without waiting, and reads
//       the area throughout; once it has been still for 1.5 s, prints when
//       each change came and how long after the last key the last one came.
//
// AREA: rectangles of the screen as x,y,w,h joined by ";".
//
// Times are milliseconds from the moment the key press is sent. Output: one
// JSON object on standard output.
#include <X11/Xlib.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine_floor.h"
#include "screen_reader.h"

namespace {

using namespace glass;

void print_result(const std::vector<double>& times) {
  std::printf("{");
  print_times("times", times, true);
  std::printf("}\n");
}

// Times `act` (a key or a click, given by each argument) on the area, one after
// another with GAP_MS between a change (or its settling) and the next.
template <class Act>
int time_each(const Area& r, int gap_ms, double settle_ms, int argc, char** argv, Act act) {
  ScreenReader screen;
  std::vector<double> times, settled;
  for (int i = 0; i < argc; ++i) {
    std::optional<Change> t = act(screen, r, argv[i], settle_ms);
    if (!t) return 2;
    times.push_back(t->first);
    settled.push_back(t->settled);
    std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms));
  }
  std::printf("{");
  if (settle_ms > 0) print_times("settled", settled, false);
  print_times("times", times, true);
  std::printf("}\n");
  return 0;
}

std::optional<Change> key(ScreenReader& screen, const Area& r, const char* name, double settle_ms) {
  return time_key(screen, r, name, settle_ms);
}

std::optional<Change> click(ScreenReader& screen, const Area& r, const char* point, double settle_ms) {
  int x = 0, y = 0;
  if (std::sscanf(point, "%d,%d", &x, &y) != 2) {
    std::fprintf(stderr, "not a point: %s\n", point);
    return std::nullopt;
  }
  return time_click(screen, r, x, y, settle_ms);
}

double epoch_ms() { return static_cast<double>(g_get_real_time()) / 1000.0; }

// Reads the area from now on, for a program started by someone else: the wall
// clock of the first read, of the first change and of the last before it was
// still for settle_ms.
int watch_area(const Area& r, double settle_ms, double timeout_ms) {
  ScreenReader screen;
  const double start = epoch_ms();
  const auto t0 = Clock::now();
  std::fprintf(stderr, "watching\n");
  Change c = watch(screen, r, t0, settle_ms, timeout_ms);
  std::printf("{\"start\":%.2f,\"first\":%.2f,\"settled\":%.2f}\n", start, c.first < 0 ? -1 : start + c.first,
              c.settled < 0 ? -1 : start + c.settled);
  return c.first < 0 ? 1 : 0;
}

int type(const Area& r, int interval_ms, const char* text) {
  ScreenReader screen;
  std::vector<double> key_times, change_times;
  std::vector<char> shown = screen.read(r);
  auto t0 = Clock::now();
  std::size_t next = 0;
  const std::size_t count = std::strlen(text);
  double last_change = 0;
  while (true) {
    double now = ms_since(t0);
    if (next < count && now >= static_cast<double>(next) * interval_ms) {
      char key[2] = {text[next], 0};
      key_times.push_back(ms_since(t0));
      screen.press(key);
      ++next;
    }
    std::vector<char> seen = screen.read(r);
    if (seen != shown) {
      shown = std::move(seen);
      last_change = ms_since(t0);
      change_times.push_back(last_change);
    }
    if (next == count && ms_since(t0) - std::max(last_change, key_times.back()) > 1500) break;
  }
  double last_key = key_times.back();
  std::printf("{");
  print_times("keys", key_times, false);
  print_times("changes", change_times, false);
  std::printf("\"last_key_to_last_change\":%.2f}\n", last_change - last_key);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if ((mode == "floor" && argc == 3) || (mode == "live" && argc >= 3 && argc <= 6 && argc != 4)) {
    XInitThreads();
    gtk_init(&argc, &argv);
    const int count = std::atoi(argv[2]);
    if (mode == "floor") {
      print_result(field_floor(count));
      return 0;
    }
    const int x = argc >= 5 ? std::atoi(argv[3]) : 0, y = argc >= 5 ? std::atoi(argv[4]) : 0;
    FloorTimes t = live_floor(count, x, y, argc == 6 ? std::atoi(argv[5]) : 120);
    std::printf("{");
    print_times("host", t.host, false);
    print_times("ran", t.ran, false);
    print_times("painted", t.painted, false);
    print_times("drawn", t.drawn, false);
    print_times("times", t.screen, true);
    std::printf("}\n");
    return 0;
  }
  if (mode == "blank" && argc == 3) {
    gtk_init(&argc, &argv);
    blank_windows(std::atoi(argv[2]));
    return 0;
  }
  if (mode == "watch" && argc == 5) return watch_area(parse_area(argv[2]), std::atof(argv[3]), std::atof(argv[4]));
  if ((mode == "keys" || mode == "clicks") && argc >= 5) {
    // GAP_MS/SETTLE_MS: also time each action until the area settles.
    const char* slash = std::strchr(argv[3], '/');
    const double settle_ms = slash ? std::atof(slash + 1) : 0;
    return mode == "keys" ? time_each(parse_area(argv[2]), std::atoi(argv[3]), settle_ms, argc - 4, argv + 4, key)
                          : time_each(parse_area(argv[2]), std::atoi(argv[3]), settle_ms, argc - 4, argv + 4, click);
  }
  if (mode == "type" && argc == 5) return type(parse_area(argv[2]), std::atoi(argv[3]), argv[4]);
  std::fprintf(stderr, "usage: screen_latency floor COUNT | live COUNT [X Y [GAP_MS]] | blank COUNT | "
                       "keys AREA GAP_MS[/SETTLE_MS] KEY... | clicks AREA GAP_MS[/SETTLE_MS] X,Y... | "
                       "type AREA INTERVAL_MS TEXT | watch AREA SETTLE_MS TIMEOUT_MS\n");
  return 2;
}
