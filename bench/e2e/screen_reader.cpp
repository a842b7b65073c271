/*
 * Measures how soon the screen reacts to input: it reads chosen rectangles as raw pixel bytes,
 * sends a key or click through the X test extension, then reads the same rectangles again and
 * again until the bytes differ. time_key and time_click take the first picture and start the clock
 * just before acting, while watch takes its picture when called and counts from the caller's t0.
 * All three end in watch_from, whose loop has no pause, so a result is as fine as one read of the
 * area takes.
 */
#include "screen_reader.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace glass {

// Stops at the first piece that is not four numbers and keeps those before it: "0,0,8,8;x" gives
// one region, and an empty text none.
Area parse_area(const char* text) {
  Area out;
  for (const char* p = text; *p;) {
    Region r{};
    int used = 0;
    if (std::sscanf(p, "%d,%d,%d,%d%n", &r.x, &r.y, &r.w, &r.h, &used) != 4) break;
    out.push_back(r);
    p += used;
    if (*p == ';') ++p;
  }
  return out;
}

ScreenReader::ScreenReader() : dpy_(XOpenDisplay(nullptr)) {
  if (!dpy_) {
    std::fprintf(stderr, "cannot open the display\n");
    std::exit(2);
  }
}

ScreenReader::~ScreenReader() { XCloseDisplay(dpy_); }

std::vector<char> ScreenReader::read(Region r) {
  int sw = DisplayWidth(dpy_, DefaultScreen(dpy_)), sh = DisplayHeight(dpy_, DefaultScreen(dpy_));
  // Cuts off what runs over the right or bottom edge: x 1900 with w 100 on a screen 1920 wide
  // leaves w 20. A negative x or y is not cut; the region gives no bytes.
  r.w = std::min(r.w, sw - r.x);
  r.h = std::min(r.h, sh - r.y);
  if (r.x < 0 || r.y < 0 || r.w <= 0 || r.h <= 0) return {};
  XImage* img = XGetImage(dpy_, DefaultRootWindow(dpy_), r.x, r.y, static_cast<unsigned>(r.w),
                          static_cast<unsigned>(r.h), AllPlanes, ZPixmap);
  if (!img) return {};
  // Copied before XDestroyImage frees the pixels. bytes_per_line may hold padding, so it can be
  // more than the width times the pixel size.
  std::vector<char> bytes(img->data, img->data + static_cast<std::size_t>(img->bytes_per_line) * img->height);
  XDestroyImage(img);
  return bytes;
}

std::vector<char> ScreenReader::read(const Area& area) {
  std::vector<char> out;
  for (const Region& r : area) {
    auto part = read(r);
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

void ScreenReader::press(const char* keysym_name) {
  KeySym sym = XStringToKeysym(keysym_name);
  KeyCode code = XKeysymToKeycode(dpy_, sym);
  if (sym == NoSymbol || code == 0) {
    std::fprintf(stderr, "no key for %s\n", keysym_name);
    std::exit(2);
  }
  XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
  XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
  XFlush(dpy_);
}

std::atomic<Clock::rep> last_key_sent{0};

void ScreenReader::move_pointer(int x, int y) {
  XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), x, y, CurrentTime);
  // Waits until the server has handled the move; a flush would only send it.
  XSync(dpy_, False);
}

void ScreenReader::click() {
  XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
  XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
  XFlush(dpy_);
}

namespace {

// With settle_ms 100 and changes seen at 30 and 50 ms, the first unchanged read at 150 ms or later
// ends the loop with first 30 and settled 50. If time runs out earlier, the changes seen so far
// are returned.
Change watch_from(ScreenReader& screen, const Area& area, std::vector<char> shown, Clock::time_point t0,
                  double settle_ms, double timeout_ms) {
  Change c;
  while (ms_since(t0) < timeout_ms) {
    std::vector<char> seen = screen.read(area);
    // Taken after the read, so a time includes the read that showed the change.
    const double now = ms_since(t0);
    if (seen != shown) {
      shown = std::move(seen);
      if (c.first < 0) c.first = now;
      c.settled = now;
      if (settle_ms <= 0) break;
    } else if (c.first >= 0 && now - c.settled >= settle_ms) {
      break;
    }
  }
  return c;
}

template <class Act>
Change time_to_change(ScreenReader& screen, const Area& area, double settle_ms, double timeout_ms, Act act) {
  std::vector<char> before = screen.read(area);
  auto t0 = Clock::now();
  // Set before the action, and for clicks as well as keys.
  last_key_sent = t0.time_since_epoch().count();
  act();
  return watch_from(screen, area, std::move(before), t0, settle_ms, timeout_ms);
}

}  // namespace

Change watch(ScreenReader& screen, const Area& area, Clock::time_point t0, double settle_ms, double timeout_ms) {
  return watch_from(screen, area, screen.read(area), t0, settle_ms, timeout_ms);
}

Change time_key(ScreenReader& screen, const Area& area, const char* key, double settle_ms, double timeout_ms) {
  return time_to_change(screen, area, settle_ms, timeout_ms, [&] { screen.press(key); });
}

Change time_click(ScreenReader& screen, const Area& area, int x, int y, double settle_ms, double timeout_ms) {
  // Moved before the clock starts, so the move itself is not counted.
  screen.move_pointer(x, y);
  return time_to_change(screen, area, settle_ms, timeout_ms, [&] { screen.click(); });
}

void print_times(const char* name, const std::vector<double>& times, bool last) {
  std::printf("\"%s\":[", name);
  for (std::size_t i = 0; i < times.size(); ++i) std::printf(i ? ",%.2f" : "%.2f", times[i]);
  std::printf("]%s", last ? "" : ",");
}

}  // namespace glass
