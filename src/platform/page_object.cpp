/*
 * Builds the JavaScript that gives a page its bridge to the native side, by filling the
 * placeholders of a script template. In the page, an API method turns its arguments into one
 * message; `send` posts it, waits and parses the JSON answer, with a missing answer becoming null
 * and a channel failure thrown as plain text. Events come in through `__vesperlumenDeliver`, which
 * looks the event name up in the `listeners` map that `listen` fills. Both globals are defined as
 * fixed properties, so page scripts cannot replace them.
 */
#include "platform/page_object.h"

#include "core/json.h"
#include "lib/command.h"

namespace vl {
namespace {

// Every call is one message {op, ...}; answers come back as JSON text. Grants
// are checked natively by the sending view's label, so nothing here is trusted.
constexpr std::string_view kScript = R"JS(
(() => {
  "use strict";
  const channel = window.webkit.messageHandlers.vesperlumen;
  const text = (value) => JSON.stringify(value === undefined ? null : value);
  const asMessage = (e) => (typeof e === "string" ? e : (e && e.message) || String(e));
  const send = async (message) => {
    let answer;
    try {
      answer = await channel.postMessage(message);
    } catch (e) {
      throw asMessage(e);
    }
    return answer === undefined || answer === null ? null : JSON.parse(answer);
  };

  // Typed arrays do not survive the message channel; bytes travel as base64.
  const base64 = (bytes) => {
    let binary = "";
    for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(binary);
  };

  const listeners = new Map();  // event name -> Map(id -> handler)
  let nextId = 1;
  // sender: the label of the window that emitted the event, as the native
  // side knows it; null for the back end's own events.
  const deliver = (event, payloadText, senderLabel) => {
    const handlers = listeners.get(event);
    if (!handlers) return;
    const payload = JSON.parse(payloadText);
    const sender = typeof senderLabel === "string" && senderLabel !== "" ? senderLabel : null;
    for (const [id, handler] of [...handlers]) {
      try {
        handler({ event, id, payload, sender });
      } catch (e) {
        setTimeout(() => { throw e; });  // reported like any uncaught error
      }
    }
  };

  const api = Object.freeze({
    label: __LABEL__,
    successor: __SUCCESSOR__,
    // invoke(name, args) sends the argument object; invoke(name, bytes, {headers})
    // sends raw bytes (a Uint8Array or ArrayBuffer) with request headers. A call
    // beyond what the host reads (__MAX_ARGUMENT__ bytes; a text unit is at least
    // one byte) goes without them, for the host to refuse at once: so much text
    // takes seconds to cross.
    invoke(name, args, options) {
      const message = { op: "invoke", name: String(name) };
      const oversize = () => send({ op: "invoke", name: message.name, oversize: true });
      if (args instanceof Uint8Array || args instanceof ArrayBuffer) {
        const bytes = args instanceof Uint8Array ? args : new Uint8Array(args);
        if (Math.ceil(bytes.length / 3) * 4 > __MAX_ARGUMENT__) return oversize();
        message.body = base64(bytes);
        const headers = {};
        for (const [k, v] of Object.entries((options && options.headers) || {})) headers[k] = String(v);
        message.headers = headers;
      } else {
        message.args = text(args === undefined || args === null ? {} : args);
        if (message.args.length > __MAX_ARGUMENT__) return oversize();
      }
      return send(message);
    },
    emit(event, payload) {
      return send({ op: "emit", event: String(event), payload: text(payload) });
    },
    emitTo(target, event, payload) {
      return send({ op: "emit", target: String(target), event: String(event), payload: text(payload) });
    },
    async listen(event, handler) {
      if (typeof handler !== "function") throw "listen needs a handler function";
      const name = String(event);
      const id = nextId++;
      const remove = () => {
        const handlers = listeners.get(name);
        if (!handlers || !handlers.delete(id)) return false;
        if (!handlers.size) listeners.delete(name);
        return true;
      };
      // Registered here first, so an event sent right after the back end's
      // answer is not missed.
      if (!listeners.has(name)) listeners.set(name, new Map());
      listeners.get(name).set(id, handler);
      try {
        await send({ op: "listen", event: name });
      } catch (e) {
        remove();
        throw e;
      }
      return () => {
        if (remove()) send({ op: "unlisten", event: name }).catch(() => {});
      };
    },
    openDialog(options) {
      return send({ op: "open-dialog", options: text(options || {}) });
    },
    saveDialog(options) {
      return send({ op: "save-dialog", options: text(options || {}) });
    },
    addExtension(path, extension) {
      return send({ op: "add-extension", path: String(path), extension: String(extension) });
    },
    print() {
      return send({ op: "print" });
    },
    convertFileSrc(path) {
      return send({ op: "media-url", path: String(path) });
    },
    quit() {
      return send({ op: "quit" });
    },
    // An output page asks for a fresh copy of itself, with what the copy needs to
    // carry on; the copy reads that, then answers whether it is ready to be shown
    // in its place.
    renewPage(handover) {
      return send({ op: "renew", handover: text(handover) });
    },
    handover() {
      return send({ op: "handover" });
    },
    finishRenewal(ready) {
      return send({ op: "renewed", ready: Boolean(ready) });
    },
  });
  Object.defineProperty(window, "vesperlumen", { value: api, enumerable: false, configurable: false, writable: false });
  Object.defineProperty(window, "__vesperlumenDeliver", { value: deliver, enumerable: false, configurable: false, writable: false });
})();
)JS";

}  // namespace

// The template's event code depends on its order. `listen` stores the handler before it sends, and
// takes it out again if the request fails. The function it returns sends `unlisten` only when it
// really removed the handler, so calling it twice sends one message. Delivery walks a copy of the
// handlers, so a handler may add or remove others meanwhile; one removed during a delivery still
// gets that event.
std::string page_object_script(std::string_view label, bool successor) {
  std::string script(kScript);
  // The label is ours (checked characters); JSON makes it a string literal.
  std::string literal = Json(std::string(label)).dump();
  // The lengths 9, 13 and 16 are those of the placeholder names and must change with them. Only
  // the first `__LABEL__` is replaced, so the template may hold it just once. The literal brings
  // its own quotes: main goes in as "main". Were a placeholder gone from the template, `find`
  // would give npos and `replace` would throw std::out_of_range.
  script.replace(script.find("__LABEL__"), 9, literal);
  // Goes in as a bare word, so the page reads a boolean; a quoted "false" would count as true.
  script.replace(script.find("__SUCCESSOR__"), 13, successor ? "true" : "false");
  // This name stands in several places of the template, hence the loop, which ends because the
  // digits put in cannot contain the name again. For raw bytes the script holds the base64 length
  // against the limit: 4 bytes give ceil(4 / 3) * 4 = 8 characters.
  for (std::size_t at; (at = script.find("__MAX_ARGUMENT__")) != std::string::npos;)
    script.replace(at, 16, std::to_string(kMaxArgumentBytes));
  return script;
}

}  // namespace vl
