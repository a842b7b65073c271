#include "platform/reply_context.h"

#include <memory>

namespace vl {
namespace {

// The engine drops its context only after ten seconds without any use, and
// each message is a use; half of that leaves room for a clock read late.
constexpr gint64 kSurelyCurrentUs = 5 * G_USEC_PER_SEC;

struct Renewal {
  ReplyContext* owner;
  std::function<void(JSCContext*, const char*)> use;
};

}  // namespace

ReplyContext::~ReplyContext() {
  if (newest_) g_object_unref(newest_);
}

void ReplyContext::saw(JSCContext* context) {
  if (!context) return;
  g_object_ref(context);
  if (newest_) g_object_unref(newest_);
  newest_ = context;
  seen_at_us_ = g_get_monotonic_time();
}

void ReplyContext::with_current(WebKitWebView* view, std::function<void(JSCContext*, const char*)> use) {
  if (newest_ && g_get_monotonic_time() - seen_at_us_ < kSurelyCurrentUs) return use(newest_, nullptr);
  // The script's result comes in the engine's context of that moment.
  auto* renewal = new Renewal{this, std::move(use)};
  webkit_web_view_evaluate_javascript(
      view, "0", -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Renewal> r(static_cast<Renewal*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (!value) {
          r->use(nullptr, error ? error->message : "no answer");
          if (error) g_error_free(error);
          return;
        }
        r->owner->saw(jsc_value_get_context(value));
        g_object_unref(value);
        r->use(r->owner->newest_, nullptr);
      },
      renewal);
}

}  // namespace vl
