/*
 * Connects pages to the program: attach injects the page script and registers a message handler,
 * and messages pass through on_message to handle, which chooses a branch by the "op" text. Known
 * operations check the window's native label before they act, then read their fields and answer.
 * The answer goes through a shared PendingReply that callbacks keep alive, so commands, dialogs
 * and printing can answer after handle has returned. The asking page is looked up again by label
 * and content manager when the answer is due, because it may have closed meanwhile.
 */
#include "platform/bridge.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

#include "core/text.h"
#include "lib/log.h"
#include "platform/event_delivery.h"
#include "platform/file_dialogs.h"
#include "platform/file_drop.h"
#include "platform/threading/main_thread.h"
#include "platform/page_object.h"
#include "platform/printing.h"
#include "platform/program_print.h"
#include "platform/pure/dialog_options.h"
#include "platform/pure/grants.h"
#include "platform/pure/media_path.h"
#include "platform/window_registry.h"

namespace vl {
namespace {

// One pending answer to a page's call. It may be answered from any thread; the
// answer and the release of the WebKit objects always happen on the main thread.
class PendingReply : public std::enable_shared_from_this<PendingReply> {
 public:
  // Takes its own reference, because the answer may come after the signal that delivered the reply
  // has ended. `contexts` is kept by reference and belongs to the Bridge, which must outlive the
  // pending replies.
  PendingReply(WebKitScriptMessageReply* reply, ReplyContext& contexts, std::function<WebKitWebView*()> view)
      : reply_(webkit_script_message_reply_ref(reply)), contexts_(contexts), view_(std::move(view)) {}
  // The last owner may be a worker thread. The pointer is copied to a local because this object no
  // longer exists when the main thread runs the lambda.
  ~PendingReply() {
    auto* r = reply_;
    run_on_main([r] { webkit_script_message_reply_unref(r); });
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  // Main thread only. `json` is the JSON text the page's promise resolves with.
  void ok(std::string json) {
    WebKitWebView* view = view_();
    if (!view) return;  // the page that asked is gone
    // The callback holds a shared_ptr to this object, so the reply lives until the callback has
    // run. shared_from_this works only on an object owned by a shared_ptr, which is why handle
    // uses make_shared.
    contexts_.with_current(view, [self = shared_from_this(), json = std::move(json)](JSCContext* c, const char* why) {
      // Without a context no JavaScript value can be made, but an error message needs none, so the
      // page still gets an answer.
      if (!c) {
        self->error(settle(Error{std::string("The answer could not be handed to the page: ") + why, true}));
        return;
      }
      GBytes* bytes = g_bytes_new(json.data(), json.size());
      JSCValue* v = jsc_value_new_string_from_bytes(c, bytes);
      g_bytes_unref(bytes);
      webkit_script_message_reply_return_value(self->reply_, v);
      g_object_unref(v);
    });
  }
  // Main thread only, like ok, but it needs neither a view nor a context.
  void error(const std::string& message);

 private:
  WebKitScriptMessageReply* reply_;
  ReplyContext& contexts_;
  std::function<WebKitWebView*()> view_;  // the asking page's view, null once it is gone
};

using Pending = std::shared_ptr<PendingReply>;

// The lambda is mutable so that the result can be moved out of it. Its copy of `p` keeps the reply
// alive until the main thread gets there.
void answer(const Pending& p, Result<std::string> r) {
  run_on_main([p, r = std::move(r)]() mutable {
    if (r) {
      p->ok(std::move(*r));
    } else {
      p->error(r.error().message);
    }
  });
}

// What an output page leaves for its successor is a few numbers and addresses.
constexpr std::size_t kMaxHandoverBytes = 64 * 1024;

// One for each page, freed with its signal connection. Rights are judged by this label, never by
// anything in the message. Two pages of one window share the label, so the content manager tells
// them apart.
struct HandlerData {
  Bridge* bridge;
  std::string label;  // the native label of the window whose content manager this is
  WebKitUserContentManager* content_manager;  // which of the window's pages
};

// The caller owns the returned reference and must unref it.
JSCValue* property(JSCValue* obj, const char* name) { return jsc_value_object_get_property(obj, name); }

// Only a real boolean counts: 1, the text "true" and a missing property all give false.
bool true_property(JSCValue* obj, const char* name) {
  JSCValue* v = property(obj, name);
  bool out = v && jsc_value_is_boolean(v) && jsc_value_to_boolean(v);
  if (v) g_object_unref(v);
  return out;
}

// Read with its length: a NUL inside must not cut a name or a text short.
std::optional<std::string> string_property(JSCValue* obj, const char* name) {
  JSCValue* v = property(obj, name);
  std::optional<std::string> out;
  // A missing property arrives as undefined and gives nothing, as any other non-string does; an
  // empty string gives an empty text.
  if (v && jsc_value_is_string(v)) {
    GBytes* bytes = jsc_value_to_string_as_bytes(v);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // GLib may give a null pointer for zero bytes, and a string must not be built from null even
    // with length 0.
    out.emplace(data ? data : "", size);
    g_bytes_unref(bytes);
  }
  if (v) g_object_unref(v);
  return out;
}

// The engine takes error messages as C strings: a NUL (from a name the page
// sent) is shown, not allowed to end the message.
std::string visible_nuls(std::string_view text) {
  // A NUL between two letters turns 3 bytes into 8, since six visible characters take its place.
  std::string out;
  for (char c : text) {
    if (c == '\0') {
      out += "\\u0000";
    } else {
      out += c;
    }
  }
  return out;
}

void PendingReply::error(const std::string& message) {
  webkit_script_message_reply_return_error_message(reply_, visible_nuls(message).c_str());
}

// Null when the property is not there.
Result<Json> parsed_or_null(const std::optional<std::string>& text) {
  if (!text) return Json(nullptr);
  return parse_json_strict(*text);
}

// The property must hold JSON as text. A live object there is not a string, so it reads as absent
// and gives null.
Result<Json> json_property(JSCValue* obj, const char* name) { return parsed_or_null(string_property(obj, name)); }

// Raw bodies arrive base64-encoded (see page_object.cpp).
std::vector<unsigned char> decoded_base64(const std::string& text) {
  gsize size = 0;
  guchar* data = g_base64_decode(text.c_str(), &size);
  std::vector<unsigned char> out(data, data + size);
  g_free(data);
  return out;
}

// Names are lower-cased without regard to the locale, so "Content-Type" and "content-type" share
// one key and the one enumerated later wins. Values that are not strings are left out.
std::map<std::string, std::string> headers_property(JSCValue* obj, const char* name) {
  std::map<std::string, std::string> out;
  JSCValue* h = property(obj, name);
  if (h && jsc_value_is_object(h)) {
    char** keys = jsc_value_object_enumerate_properties(h);
    // An object without properties can give a null list, hence the test of `k` itself.
    for (char** k = keys; k && *k; ++k) {
      if (auto v = string_property(h, *k)) {
        std::string key = *k;
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return g_ascii_tolower(c); });
        out[key] = *v;
      }
    }
    g_strfreev(keys);
  }
  if (h) g_object_unref(h);
  return out;
}

// `what` carries its verb: "Command x is", "Events are".
std::string not_allowed(std::string_view what, std::string_view label) {
  return std::string(what) + " not allowed in window " + std::string(label.empty() ? "(unnamed)" : label);
}

}  // namespace

Bridge::Bridge(WindowRegistry& windows, Dispatcher& dispatcher, const Dbs& dbs)
    : windows_(windows), dispatcher_(dispatcher), dbs_(dbs) {
  // The registry keeps a callback that points to this object, so the Bridge must live as long as
  // windows can be opened.
  windows_.on_create([this](Window& w, PageView& page) { attach(w, page); });
}

void Bridge::attach(Window& w, PageView& page) {
  WebKitUserContentManager* ucm = page.content_manager;
  // Injected at document start, so the page object is there before the page's own scripts run.
  // Only the top frame gets it; embedded frames do not.
  std::string script = page_object_script(w.label(), page.successor);
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(ucm, user_script);
  webkit_user_script_unref(user_script);

  auto* data = new HandlerData{this, w.label(), ucm};
  // The signal's detail must equal the channel name registered below, or the messages would not
  // reach on_message. Connecting before registering leaves no moment in which a message could
  // arrive unheard.
  std::string signal = std::string("script-message-with-reply-received::") + kBridgeChannel;
  g_signal_connect_data(ucm, signal.c_str(), G_CALLBACK(&Bridge::on_message), data,
                        [](gpointer d, GClosure*) { delete static_cast<HandlerData*>(d); }, GConnectFlags(0));
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, kBridgeChannel, nullptr);

  // A successor page in the main window does not attach the file drop again.
  if (w.label() == "main" && !page.successor) attach_file_drop(w, windows_);
}

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                            gpointer data) {
  auto* d = static_cast<HandlerData*>(data);
  // An exception must not pass into GLib's C code, so it becomes an error answer to the page.
  try {
    d->bridge->handle(d->label, d->content_manager, message, reply);
  } catch (const std::exception& e) {
    webkit_script_message_reply_return_error_message(reply, settle(Error{e.what(), true}).c_str());
  }
  // TRUE tells WebKit that the message is taken, also when the answer comes later through the kept
  // reply.
  return TRUE;
}

void Bridge::handle(const std::string& label, WebKitUserContentManager* from, JSCValue* message,
                    WebKitScriptMessageReply* reply) {
  // Noted before anything can answer, because PendingReply::ok asks reply_context_ for a context
  // to build its value in.
  reply_context_.saw(jsc_value_get_context(message));
  auto pending = std::make_shared<PendingReply>(reply, reply_context_, [this, label, from]() -> WebKitWebView* {
    Window* w = windows_.find(label);
    PageView* page = w ? w->page_with(from) : nullptr;
    return page ? page->view : nullptr;
  });
  if (!jsc_value_is_object(message)) return pending->error("The bridge message is not an object");
  // A missing or non-text "op" becomes empty, matches no branch and ends at the unknown operation
  // error at the bottom.
  std::string op = string_property(message, "op").value_or("");

  if (op == "invoke") {
    Invocation inv;
    inv.name = string_property(message, "name").value_or("");
    inv.label = label;
    // Checked before the arguments are read, so a refused call costs no parsing.
    if (!may_call_command(label, inv.name))
      return pending->error(not_allowed("Command " + text::excerpt(inv.name) + " is", label));
    auto args_text = string_property(message, "args");
    auto body_text = string_property(message, "body");
    auto too_large = [](const std::optional<std::string>& t) { return t && t->size() > kMaxArgumentBytes; };
    // Sizes are tested before parsing and decoding. The body is measured as base64 text, where 3
    // bytes take 4 characters, so its decoded limit is about three quarters of kMaxArgumentBytes.
    // A text of exactly the limit passes.
    if (true_property(message, "oversize") || too_large(args_text) || too_large(body_text))
      return pending->error(arguments_too_large(inv.name));
    auto args = parsed_or_null(args_text);
    if (!args) return pending->error("invalid args for command " + text::excerpt(inv.name) + ": " + args.error().message);
    // Absent arguments are null and leave inv.args as it was; an array such as [1] or a plain
    // number is refused.
    if (!args->is_null() && !args->is_object())
      return pending->error("invalid args for command " + text::excerpt(inv.name) + ": expected an object");
    if (args->is_object()) inv.args = std::move(*args);
    if (body_text) {
      inv.body = decoded_base64(*body_text);
      inv.headers = headers_property(message, "headers");
    }
    // Copied because `inv` is moved into dispatch, while the name is still needed if the command
    // is unknown.
    std::string name = inv.name;
    bool known = dispatcher_.dispatch(std::move(inv), [pending](Result<std::string> r) { answer(pending, std::move(r)); });
    if (!known) pending->error(command_not_found(name));
    return;
  }

  if (op == "emit" || op == "listen" || op == "unlisten") {
    if (!may_use_events(label)) return pending->error(not_allowed("Events are", label));
    std::string event = string_property(message, "event").value_or("");
    if (!valid_event_name(event)) return pending->error("Invalid event name: " + text::excerpt(event));
    if (op == "emit") {
      auto requested = string_property(message, "target");
      // The view points into `requested`, which therefore has to stay alive during the call. The
      // result has two layers: an error refuses the target, while an empty optional means that no
      // single target was given.
      auto target = event_target(label, event, requested ? std::optional<std::string_view>(*requested) : std::nullopt);
      if (!target) return pending->error(target.error().message);
      auto payload = json_property(message, "payload");
      if (!payload) return pending->error("Invalid event payload: " + payload.error().message);
      // The payload is sent as parsed and written out again, so listeners get well-formed JSON; a
      // missing payload arrives as null.
      deliver_event(windows_, target->has_value() ? std::optional<std::string_view>(**target) : std::nullopt, event,
                    payload->dump(), label);
    } else if (Window* w = windows_.find(label); PageView* page = w ? w->page_with(from) : nullptr) {
      // The names are kept for each page. CloseGuard looks for its event among the control
      // window's names to decide whether there is a page to ask before quitting.
      auto& set = page->listened;
      if (op == "listen") {
        set.insert(event);
      } else if (auto it = set.find(event); it != set.end()) {
        // Erasing through the iterator removes a single entry; erasing by name would remove all
        // equal ones. An unlisten without a matching entry changes nothing and is still answered
        // with null.
        set.erase(it);
      }
    }
    return pending->ok("null");
  }

  if (op == "renew" || op == "handover" || op == "renewed") {
    if (!may_renew(label)) return pending->error(not_allowed("Renewing the page is", label));
    if (op == "handover") {
      Window* w = windows_.find(label);
      PageView* page = w ? w->page_with(from) : nullptr;
      // Only a successor page gets the handover text; any other page is told null.
      return pending->ok(page && page->successor ? page->handover : "null");
    }
    if (op == "renewed") {
      // Answered first, because ok looks the asking page up again and finish_renewal works on the
      // window's pages.
      pending->ok("null");
      windows_.finish_renewal(label, from, true_property(message, "ready"));
      return;
    }
    auto handover = string_property(message, "handover").value_or("null");
    // Tested before parsing: 65536 bytes pass, 65537 do not. A missing handover counts as the text
    // null.
    if (handover.size() > kMaxHandoverBytes) return pending->error("The page's handover is too large");
    auto parsed = parse_json_strict(handover);
    if (!parsed) return pending->error("Invalid handover: " + parsed.error().message);
    auto renewed = windows_.renew(label, parsed->dump());
    if (!renewed) return pending->error(renewed.error().message);
    return pending->ok("null");
  }

  if (op == "open-dialog" || op == "save-dialog") {
    if (!may_use_dialogs(label)) return pending->error(not_allowed("File dialogs are", label));
    auto raw = json_property(message, "options");
    if (!raw) return pending->error("Invalid dialog options: " + raw.error().message);
    auto options = read_dialog_options(*raw);
    if (!options) return pending->error("Invalid dialog options: " + options.error().message);
    Window* w = windows_.find(label);
    bool save = op == "save-dialog";
    // handle returns without waiting, and the callback keeps the reply alive until the dialog
    // closes. If the window is not found, the dialog gets no parent.
    run_file_dialog(w ? w->gtk_window() : nullptr, *options, save, [this, save, pending](Json chosen) {
      // Remembered before the page hears of the path, so an add-extension call that follows at
      // once finds it. Open dialogs and answers that are not a string add nothing.
      if (save && chosen.is_string()) windows_.save_dialog_paths().remember(chosen.get<std::string>());
      pending->ok(chosen.dump());
    });
    return;
  }

  if (op == "add-extension") {
    if (!may_use_dialogs(label)) return pending->error(not_allowed("File dialogs are", label));
    std::filesystem::path chosen(string_property(message, "path").value_or(""));
    // Only a name the save dialog answered: a page cannot make a path writable by itself.
    if (!windows_.save_dialog_paths().contains(chosen)) return pending->error("Choose the file in the save dialog first.");
    auto target = with_extension(chosen, string_property(message, "extension").value_or(""));
    if (!target) return pending->error(target.error().message);
    std::error_code ec;
    // An unchanged name was already settled in the save dialog, and a free name needs no question.
    // symlink_status does not follow links, so a dangling link counts as taken. A status that
    // cannot be read is not "not found" either, so the operator is asked.
    if (*target == chosen || std::filesystem::symlink_status(*target, ec).type() == std::filesystem::file_type::not_found) {
      windows_.save_dialog_paths().remember(*target);
      return pending->ok(Json(target->string()).dump());
    }
    // The dialog asked about the name it was given, not about this one.
    Window* w = windows_.find(label);
    // Only a yes makes the new name writable; a no leaves the list as it was and answers null.
    ask_replace_file(w ? w->gtk_window() : nullptr, *target, [this, pending, path = *target](bool replace) {
      if (!replace) return pending->ok("null");
      windows_.save_dialog_paths().remember(path);
      pending->ok(Json(path.string()).dump());
    });
    return;
  }

  if (op == "print") {
    if (!may_use_dialogs(label)) return pending->error(not_allowed("Printing is", label));
    Window* w = windows_.find(label);
    // Unlike a file dialog, printing cannot do without the window, because it needs the window's
    // view.
    if (!w) return pending->error(not_allowed("Printing is", label));
    print_page(w->web_view(), w->gtk_window(), program_print_file(), [pending](Result<bool> printed) {
      // Two outcomes are kept apart: a failure rejects the page's promise, while a print that
      // reports false resolves it with false.
      if (printed) {
        pending->ok(*printed ? "true" : "false");
      } else {
        pending->error(printed.error().message);
      }
    });
    return;
  }

  if (op == "media-url") {
    if (!may_use_media_urls(label)) return pending->error(not_allowed("Media files are", label));
    auto url = media_file_url(string_property(message, "path").value_or(""), dbs_.media_dir);
    if (!url) return pending->error(url.error().message);
    // Passing through Json adds the quotes and escapes, so the page receives a JSON string like
    // the other answers.
    return pending->ok(Json(*url).dump());
  }

  if (op == "quit") {
    if (!may_quit(label)) return pending->error(not_allowed("Quitting is", label));
    // Answered before quit_ runs, since the main loop may end there and leave no later chance.
    // Without a function set through on_quit, the test keeps an empty one from being called, which
    // would throw.
    pending->ok("null");
    if (quit_) quit_();
    return;
  }

  pending->error("Unknown bridge operation: " + text::excerpt(op));
}

}  // namespace vl
