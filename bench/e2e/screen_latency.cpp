// Times key presses to what the screen shows: presses real keys through the X
// test extension and reads a region of the screen back until its pixels change.
//
//   screen_latency floor COUNT
//       the web engine's own floor: a blank 1920x1080 WebKitGTK window with one
//       text field; each key is timed until its letter is on the screen.
//   screen_latency keys AREA GAP_MS KEY...
//       each key (an X keysym name: a, BackSpace, ...) is timed until the area
//       changes; GAP_MS passes between a change and the next key; -1 when
//       nothing changed within 5 s.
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
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

struct Region {
  int x, y, w, h;
};

// Reads one region of the root window; compares with an earlier reading.
class Screen {
 public:
  Screen() : dpy_(XOpenDisplay(nullptr)) {
    if (!dpy_) {
      std::fprintf(stderr, "cannot open the display\n");
      std::exit(2);
    }
  }
  ~Screen() { XCloseDisplay(dpy_); }

  // Parts outside the screen are left out.
  std::vector<char> read(Region r) {
    int sw = DisplayWidth(dpy_, DefaultScreen(dpy_)), sh = DisplayHeight(dpy_, DefaultScreen(dpy_));
    r.w = std::min(r.w, sw - r.x);
    r.h = std::min(r.h, sh - r.y);
    if (r.x < 0 || r.y < 0 || r.w <= 0 || r.h <= 0) return {};
    XImage* img = XGetImage(dpy_, DefaultRootWindow(dpy_), r.x, r.y, static_cast<unsigned>(r.w),
                            static_cast<unsigned>(r.h), AllPlanes, ZPixmap);
    if (!img) return {};
    std::vector<char> bytes(img->data, img->data + static_cast<std::size_t>(img->bytes_per_line) * img->height);
    XDestroyImage(img);
    return bytes;
  }

  void press(const char* keysym_name) {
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

 private:
  Display* dpy_;
};

using Area = std::vector<Region>;

std::vector<char> read_area(Screen& screen, const Area& area) {
  std::vector<char> out;
  for (const Region& r : area) {
    auto part = screen.read(r);
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

// Presses the key and waits for the area to differ from before; -1 on time-out.
double time_key(Screen& screen, const Area& area, const char* key, double timeout_ms = 5000) {
  std::vector<char> before = read_area(screen, area);
  auto t0 = Clock::now();
  screen.press(key);
  while (ms_since(t0) < timeout_ms) {
    if (read_area(screen, area) != before) return ms_since(t0);
  }
  return -1;
}

void print_times(const char* name, const std::vector<double>& times, bool last) {
  std::printf("\"%s\":[", name);
  for (std::size_t i = 0; i < times.size(); ++i) std::printf(i ? ",%.2f" : "%.2f", times[i]);
  std::printf("]%s", last ? "" : ",");
}

int keys(const Area& r, int gap_ms, int argc, char** argv) {
  Screen screen;
  std::vector<double> times;
  for (int i = 0; i < argc; ++i) {
    times.push_back(time_key(screen, r, argv[i]));
    std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms));
  }
  std::printf("{");
  print_times("times", times, true);
  std::printf("}\n");
  return 0;
}

int type(const Area& r, int interval_ms, const char* text) {
  Screen screen;
  std::vector<double> key_times, change_times;
  std::vector<char> shown = read_area(screen, r);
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
    std::vector<char> seen = read_area(screen, r);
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

// The floor: a blank full-HD window of the same engine with one text field.
struct Floor {
  GtkWidget* window = nullptr;
  GtkWidget* view = nullptr;
  int count = 0;
  std::vector<double> times;
};

constexpr const char* kFloorPage =
    "<!doctype html><html><body style='margin:0;background:#fff'>"
    "<input id=i autofocus style='position:fixed;left:100px;top:100px;width:1600px;height:80px;"
    "font:48px sans-serif;border:0;outline:0;caret-color:transparent'></body></html>";

void run_floor(Floor* f) {
  // Where the field is on the screen: the view's origin plus the field's place in it.
  int vx = 0, vy = 0, ox = 0, oy = 0;
  gtk_widget_translate_coordinates(f->view, f->window, 0, 0, &vx, &vy);
  gdk_window_get_origin(gtk_widget_get_window(f->window), &ox, &oy);
  Area field{{ox + vx + 100, oy + vy + 100, 1600, 80}};
  std::thread([f, field] {
    Screen screen;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const char* letters = "abcdefghijklmnopqrstuvwxyz";
    for (int i = 0; i < f->count; ++i) {
      char key[2] = {letters[i % 26], 0};
      f->times.push_back(time_key(screen, field, key));
      std::this_thread::sleep_for(std::chrono::milliseconds(120));
    }
    g_idle_add([](gpointer) -> gboolean {
      gtk_main_quit();
      return G_SOURCE_REMOVE;
    }, nullptr);
  }).detach();
}

int floor(int count) {
  Floor f;
  f.count = count;
  f.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(f.window), 1920, 1080);
  gtk_window_move(GTK_WINDOW(f.window), 0, 0);
  f.view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(f.window), f.view);
  g_signal_connect(f.view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                     if (event != WEBKIT_LOAD_FINISHED) return;
                     // Let the first frames settle before the first key.
                     g_timeout_add(1000, [](gpointer d) -> gboolean {
                       run_floor(static_cast<Floor*>(d));
                       return G_SOURCE_REMOVE;
                     }, data);
                   }), &f);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(f.view), kFloorPage, nullptr);
  gtk_widget_show_all(f.window);
  gtk_window_present(GTK_WINDOW(f.window));
  gtk_widget_grab_focus(f.view);
  gtk_main();
  std::printf("{");
  print_times("times", f.times, true);
  std::printf("}\n");
  return 0;
}

Area area(const char* text) {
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

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "floor" && argc == 3) {
    XInitThreads();
    gtk_init(&argc, &argv);
    return floor(std::atoi(argv[2]));
  }
  if (mode == "keys" && argc >= 5) return keys(area(argv[2]), std::atoi(argv[3]), argc - 4, argv + 4);
  if (mode == "type" && argc == 5) return type(area(argv[2]), std::atoi(argv[3]), argv[4]);
  std::fprintf(stderr, "usage: screen_latency floor COUNT | keys AREA GAP_MS KEY... | type AREA INTERVAL_MS TEXT\n");
  return 2;
}
