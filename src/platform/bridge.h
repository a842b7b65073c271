// The page bridge: one script message handler with reply per window. Every
// message is checked against the grants of the native label of the view it
// came from, then answered on the main thread.
#pragma once
#include <webkit2/webkit2.h>

#include <functional>

#include "lib/dbs.h"
#include "lib/dispatch.h"
#include "platform/reply_context.h"

namespace vl {

class Window;
class WindowRegistry;
struct PageView;

class Bridge {
 public:
  // Attaches itself to every window the registry opens from now on.
  Bridge(WindowRegistry& windows, Dispatcher& dispatcher, const Dbs& dbs);
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // What the control page's quit does (it asks the operator first).
  void on_quit(std::function<void()> fn) { quit_ = std::move(fn); }

 private:
  void attach(Window& w, PageView& page);
  static gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                             gpointer data);
  void handle(const std::string& label, WebKitUserContentManager* from, JSCValue* message,
              WebKitScriptMessageReply* reply);

  WindowRegistry& windows_;
  Dispatcher& dispatcher_;
  const Dbs& dbs_;
  std::function<void()> quit_;
  ReplyContext reply_context_;
};

}  // namespace vl
