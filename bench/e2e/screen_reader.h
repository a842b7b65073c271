// Reads regions of the X screen and presses real keys through the X test
// extension: what the screen-latency measurements share.
#pragma once

struct _XDisplay;

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

namespace glass {

using Clock = std::chrono::steady_clock;

inline double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

struct Region {
  int x, y, w, h;
};
using Area = std::vector<Region>;

// "x,y,w,h" rectangles joined by ";".
Area parse_area(const char* text);

class ScreenReader {
 public:
  ScreenReader();
  ~ScreenReader();
  ScreenReader(const ScreenReader&) = delete;
  ScreenReader& operator=(const ScreenReader&) = delete;

  // Parts outside the screen are left out.
  std::vector<char> read(Region r);
  std::vector<char> read(const Area& area);
  void press(const char* keysym_name);
  void move_pointer(int x, int y);
  void click();

 private:
  _XDisplay* dpy_;
};

// When the last key was sent, for parts of the path that note their own times.
extern std::atomic<Clock::rep> last_key_sent;

// When an area first changed after an action, and when it last changed before it
// stayed still (settled); -1 when it did not change within the time-out.
struct Change {
  double first = -1, settled = -1;
};

// Presses the key and waits for the area to differ from before; -1 on time-out.
// With settle_ms, goes on reading until the area has not changed for that long.
Change time_key(ScreenReader& screen, const Area& area, const char* key, double settle_ms = 0,
                double timeout_ms = 5000);

// Clicks at x, y (the pointer moved there first) and waits for the area to change.
Change time_click(ScreenReader& screen, const Area& area, int x, int y, double settle_ms = 0,
                  double timeout_ms = 5000);

// Reads the area until it changes, then until it has been still for settle_ms;
// times from t0.
Change watch(ScreenReader& screen, const Area& area, Clock::time_point t0, double settle_ms, double timeout_ms);

void print_times(const char* name, const std::vector<double>& times, bool last);

}  // namespace glass
