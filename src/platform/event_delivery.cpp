#include "platform/event_delivery.h"

#include <algorithm>

#include "platform/window_registry.h"

namespace vl {
namespace {

// The page's function takes the values as arguments; nothing of the event is
// ever pasted into script source.
constexpr const char* kDeliverBody =
    "if (typeof window.__vesperlumenDeliver === 'function') window.__vesperlumenDeliver(event, payload, sender);";

void deliver_to(PageView& page, std::string_view event, const std::string& payload_json, std::string_view sender) {
  if (!page.listened.count(std::string(event))) return;
  GVariantDict dict;
  g_variant_dict_init(&dict, nullptr);
  std::string name(event);
  g_variant_dict_insert(&dict, "event", "s", name.c_str());
  g_variant_dict_insert(&dict, "payload", "s", payload_json.c_str());
  std::string from(sender);
  g_variant_dict_insert(&dict, "sender", "s", from.c_str());
  // The engine reads the arguments but does not take the floating reference: without
  // ours, every event (payload and all) would stay in memory.
  GVariant* arguments = g_variant_ref_sink(g_variant_dict_end(&dict));
  webkit_web_view_call_async_javascript_function(page.view, kDeliverBody, -1, arguments, nullptr, nullptr, nullptr,
                                                 nullptr, nullptr);
  g_variant_unref(arguments);
}

// A window being renewed has two pages; both see everything until one goes.
void deliver_to(Window& w, std::string_view event, const std::string& payload_json, std::string_view sender) {
  for (PageView* page : w.pages()) deliver_to(*page, event, payload_json, sender);
}

}  // namespace

bool valid_event_name(std::string_view name) {
  if (name.empty() || name.size() > 128) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == ':' || c == '/' || c == '.';
  });
}

void deliver_event(WindowRegistry& windows, std::optional<std::string_view> target, std::string_view event,
                   const std::string& payload_json, std::string_view sender) {
  if (target) {
    if (Window* w = windows.find(*target)) deliver_to(*w, event, payload_json, sender);
    return;
  }
  for (Window* w : windows.windows()) deliver_to(*w, event, payload_json, sender);
}

}  // namespace vl
