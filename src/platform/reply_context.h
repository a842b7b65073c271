// Where the value of a page's answer is made. The engine reads a reply's value
// with its own shared script context, which it drops after ten idle seconds
// and makes anew at its next use. A value made in a dropped context would be
// read by another script engine instance: memory corruption, and a crash when
// the old one goes (a file chooser left open for a while was enough). So a
// value is made in the newest message's context while that is surely still
// the engine's own, and otherwise once a round trip to the page has given one.
#pragma once
#include <webkit2/webkit2.h>

#include <functional>

namespace vl {

class ReplyContext {
 public:
  ReplyContext() = default;
  ~ReplyContext();
  ReplyContext(const ReplyContext&) = delete;
  ReplyContext& operator=(const ReplyContext&) = delete;

  // Main thread. A message's value comes in the engine's current context.
  void saw(JSCContext* context);

  // Main thread. Calls `use` with a context the engine reads replies with now:
  // at once, or once `view` (the asking page's) has answered a trivial script;
  // with nullptr and the engine's reason when it could not get one.
  void with_current(WebKitWebView* view, std::function<void(JSCContext*, const char* why)> use);

 private:
  JSCContext* newest_ = nullptr;
  gint64 seen_at_us_ = 0;
};

}  // namespace vl
