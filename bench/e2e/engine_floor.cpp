// The web engine's own floors, each a bare program of the same engine that the
// program uses, timed with the same screen reader.
#include "engine_floor.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/drawing/x_shared_memory.h"
#include "platform/pure/render_path.h"
#include "screen_reader.h"

namespace glass {
namespace {

// Engine features named in VL_FLOOR_FEATURES ("Name=0,Other=1", the engine's own
// identifiers) switched off or on, to compare with.
void set_features(WebKitSettings* settings) {
  const char* asked = std::getenv("VL_FLOOR_FEATURES");
  if (!asked) return;
  WebKitFeatureList* all = webkit_settings_get_all_features();
  const std::string list = asked;
  for (std::size_t at = 0; at < list.size();) {
    std::size_t end = list.find(',', at);
    if (end == std::string::npos) end = list.size();
    const std::string item = list.substr(at, end - at);
    at = end + 1;
    const std::size_t eq = item.find('=');
    const std::string name = item.substr(0, eq);
    bool found = false;
    for (gsize i = 0; i < webkit_feature_list_get_length(all); ++i) {
      WebKitFeature* feature = webkit_feature_list_get(all, i);
      if (name != webkit_feature_get_identifier(feature)) continue;
      webkit_settings_set_feature_enabled(settings, feature, eq != std::string::npos && item.substr(eq + 1) == "1");
      found = true;
    }
    if (!found) std::fprintf(stderr, "no engine feature %s\n", name.c_str());
  }
  webkit_feature_list_unref(all);
}

// Drawn as the program's windows are, unless VL_FLOOR_ACCELERATION ("always" or
// "never") or VL_FLOOR_FEATURES asks for another way to compare with.
void set_drawing(WebKitSettings* settings) {
  vl::limit_x_shared_memory();
  const char* asked = std::getenv("VL_FLOOR_ACCELERATION");
  if (asked && std::strcmp(asked, "always") == 0)
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
  else if ((asked && std::strcmp(asked, "never") == 0) || (!asked && !vl::has_gpu_render_node()))
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  set_features(settings);
}

// A bare window of the engine, placed and sized as asked.
struct PageWindow {
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* content = nullptr;
};

PageWindow open_page_window(const char* html, int x, int y, int w, int h, bool focus_on_map) {
  PageWindow p;
  p.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(p.window), w, h);
  gtk_window_move(GTK_WINDOW(p.window), x, y);
  gtk_window_set_focus_on_map(GTK_WINDOW(p.window), focus_on_map);
  p.content = webkit_user_content_manager_new();
  WebKitSettings* settings = webkit_settings_new();
  set_drawing(settings);
  p.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", p.content, "settings",
                                        settings, nullptr));
  g_object_unref(settings);
  gtk_container_add(GTK_CONTAINER(p.window), GTK_WIDGET(p.view));
  webkit_web_view_load_html(p.view, html, nullptr);
  gtk_widget_show_all(p.window);
  return p;
}

// Where a rectangle of the view's page is on the screen.
Region on_screen(const PageWindow& p, Region in_page) {
  int vx = 0, vy = 0, ox = 0, oy = 0;
  gtk_widget_translate_coordinates(GTK_WIDGET(p.view), p.window, 0, 0, &vx, &vy);
  gdk_window_get_origin(gtk_widget_get_window(p.window), &ox, &oy);
  return {ox + vx + in_page.x, oy + vy + in_page.y, in_page.w, in_page.h};
}

void quit_soon() {
  g_idle_add([](gpointer) -> gboolean {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }, nullptr);
}

// Presses a letter `count` times, each once the last has shown, and keeps the times.
void press_letters(Area area, int count, int gap_ms, std::vector<double>* times) {
  std::thread([area, count, gap_ms, times] {
    ScreenReader screen;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const char* letters = "abcdefghijklmnopqrstuvwxyz";
    for (int i = 0; i < count; ++i) {
      char key[2] = {letters[i % 26], 0};
      times->push_back(time_key(screen, area, key).first);
      std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms));
    }
    quit_soon();
  }).detach();
}

// Once the page has loaded and its first frames have settled, runs `start`.
void after_load(WebKitWebView* view, void (*start)(gpointer), gpointer data) {
  struct Wait {
    void (*start)(gpointer);
    gpointer data;
  };
  g_signal_connect_data(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer d) {
                          if (event != WEBKIT_LOAD_FINISHED) return;
                          g_timeout_add(1000, [](gpointer w) -> gboolean {
                            auto* wait = static_cast<Wait*>(w);
                            wait->start(wait->data);
                            return G_SOURCE_REMOVE;
                          }, d);
                        }), new Wait{start, data}, nullptr, GConnectFlags(0));
}

constexpr const char* kFieldPage =
    "<!doctype html><html><body style='margin:0;background:#fff'>"
    "<input id=i autofocus style='position:fixed;left:100px;top:100px;width:1600px;height:80px;"
    "font:48px sans-serif;border:0;outline:0;caret-color:transparent'></body></html>";

// The live path's first window: each key goes to the host as a message, as the
// control window's emit does.
constexpr const char* kSenderPage =
    "<!doctype html><html><body style='margin:0;background:#eee'><p style='font:24px sans-serif'>keys</p><script>"
    "document.addEventListener('keydown', (e) => {"
    "  window.webkit.messageHandlers.live.postMessage({ op: 'emit', event: 'output:state', payload: e.key });"
    "});</script></body></html>";

// The live path's second window: a slide of white text on black in the box that
// the stream window's default theme gives its text (90 % by 92 % of the screen),
// so that each change repaints as much of the window as a new slide does. The
// host changes it through the same kind of call that delivers an event to a page;
// the page says when the frame of the change has been painted (the task after its
// next animation frame), which is after it was sent to the host to draw.
constexpr const char* kReceiverPage =
    "<!doctype html><html><body style='margin:0;background:#000;color:#fff;overflow:hidden'>"
    "<div id=t style='position:fixed;left:96px;top:43px;width:1728px;height:994px;display:flex;"
    "flex-direction:column;justify-content:center;font:500 88px sans-serif;text-align:center;line-height:1.5'>"
    "<div>Amazing grace</div></div><script>"
    "window.__deliver = (event, payload) => {"
    "  window.__ran = performance.timeOrigin + performance.now();"
    "  const lines = ['Line one of slide ', 'the second line ', 'and a third one ', 'the last line '];"
    "  document.getElementById('t').replaceChildren(...lines.map((l) => {"
    "    const d = document.createElement('div'); d.textContent = l + payload; return d; }));"
    "  requestAnimationFrame(() => setTimeout(() => {"
    "    window.webkit.messageHandlers.painted.postMessage(performance.timeOrigin + performance.now()); }, 0));"
    "};</script></body></html>";

constexpr const char* kDeliverBody = "window.__deliver(event, payload, sender); return window.__ran;";

struct LiveFloor {
  PageWindow sender, receiver;
  int count = 0;
  int gap_ms = 120;
  std::vector<double> times;
  FloorTimes parts;
  int loaded = 0;
  bool awaiting_draw = false;
};

double since_key() { return ms_since(Clock::time_point(Clock::duration(last_key_sent.load()))); }
// The page's clock is the wall clock: how long ago it was, taken from now.
double ms_ago(double page_time) { return static_cast<double>(g_get_real_time()) / 1000.0 - page_time; }

gboolean on_live_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                         gpointer data) {
  auto* f = static_cast<LiveFloor*>(data);
  f->parts.host.push_back(since_key());
  JSCValue* payload = jsc_value_object_get_property(message, "payload");
  char* key = jsc_value_to_string(payload);
  g_object_unref(payload);
  GVariantDict dict;
  g_variant_dict_init(&dict, nullptr);
  g_variant_dict_insert(&dict, "event", "s", "output:state");
  g_variant_dict_insert(&dict, "payload", "s", key);
  g_variant_dict_insert(&dict, "sender", "s", "main");
  g_free(key);
  webkit_web_view_call_async_javascript_function(
      f->receiver.view, kDeliverBody, -1, g_variant_dict_end(&dict), nullptr, nullptr, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer d) {
        if (JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr)) {
          auto* floor = static_cast<LiveFloor*>(d);
          floor->parts.ran.push_back(since_key() - ms_ago(jsc_value_to_double(v)));
          floor->awaiting_draw = true;
          g_object_unref(v);
        }
      },
      f);
  JSCValue* none = jsc_value_new_null(jsc_value_get_context(message));
  webkit_script_message_reply_return_value(reply, none);
  g_object_unref(none);
  return TRUE;
}

void on_painted(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* f = static_cast<LiveFloor*>(data);
  f->parts.painted.push_back(since_key() - ms_ago(jsc_value_to_double(webkit_javascript_result_get_js_value(result))));
}

void start_live(gpointer data) {
  auto* f = static_cast<LiveFloor*>(data);
  if (++f->loaded < 2) return;
  gtk_window_present(GTK_WINDOW(f->sender.window));
  gtk_widget_grab_focus(GTK_WIDGET(f->sender.view));
  // The middle band of the text, as the benchmarks read the stream window's.
  press_letters({on_screen(f->receiver, {96, 340, 1728, 400})}, f->count, f->gap_ms, &f->times);
}

void start_field(gpointer data) {
  auto* f = static_cast<LiveFloor*>(data);
  press_letters({on_screen(f->sender, {100, 100, 1600, 80})}, f->count, f->gap_ms, &f->times);
}

constexpr const char* kBlankPage =
    "<!doctype html><html><body style='margin:0;background:#fff'><p style='font:24px sans-serif'>blank</p>"
    "</body></html>";

}  // namespace

void blank_windows(int count) {
  for (int i = 0; i < count; ++i) open_page_window(kBlankPage, 1920 * i, 0, 1920, 1080, i == 0);
  gtk_main();
}

std::vector<double> field_floor(int count) {
  LiveFloor f;
  f.count = count;
  f.sender = open_page_window(kFieldPage, 0, 0, 1920, 1080, true);
  after_load(f.sender.view, start_field, &f);
  gtk_window_present(GTK_WINDOW(f.sender.window));
  gtk_widget_grab_focus(GTK_WIDGET(f.sender.view));
  gtk_main();
  return f.times;
}

FloorTimes live_floor(int count, int x, int y, int gap_ms) {
  LiveFloor f;
  f.count = count;
  f.gap_ms = gap_ms;
  f.receiver = open_page_window(kReceiverPage, x, y, 1920, 1080, false);
  f.sender = open_page_window(kSenderPage, 0, 0, 1200, 760, true);
  g_signal_connect(f.sender.content, "script-message-with-reply-received::live", G_CALLBACK(on_live_message), &f);
  // When the host has drawn the second window's new text into it: what is left
  // after that is the X server's.
  g_signal_connect_after(f.receiver.view, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer d) -> gboolean {
                           auto* floor = static_cast<LiveFloor*>(d);
                           if (floor->awaiting_draw) floor->parts.drawn.push_back(since_key());
                           floor->awaiting_draw = false;
                           return FALSE;
                         }), &f);
  webkit_user_content_manager_register_script_message_handler_with_reply(f.sender.content, "live", nullptr);
  g_signal_connect(f.receiver.content, "script-message-received::painted", G_CALLBACK(on_painted), &f);
  webkit_user_content_manager_register_script_message_handler(f.receiver.content, "painted");
  after_load(f.sender.view, start_live, &f);
  after_load(f.receiver.view, start_live, &f);
  gtk_main();
  f.parts.screen = f.times;
  return f.parts;
}

}  // namespace glass
