// One command call: its arguments, the shared state and the calling window.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "lib/dbs.h"
#include "lib/host.h"

namespace vl {

// The most a call carries from the page, as its JSON argument text or its raw
// body in base64: several times any record of the program, little enough that
// reading it never keeps a call waiting.
inline constexpr std::size_t kMaxArgumentBytes = 4 * 1024 * 1024;
// The refusal of a call beyond it: "invalid args for command {name}: more than 4 MB".
std::string arguments_too_large(std::string_view name);

// What the page sent: a JSON argument object, or for raw calls a byte body with
// request headers (header names in lower case).
struct Invocation {
  std::string name;
  std::string label;  // the native label of the calling window
  Json args = Json::object();
  std::optional<std::vector<unsigned char>> body;
  std::map<std::string, std::string> headers;
  // Counts up with each call the dispatcher receives (0 for a call run directly),
  // so that a task can tell which of two calls came first whichever starts first.
  std::uint64_t order = 0;
};

class CommandCall {
 public:
  CommandCall(Invocation inv, Dbs* dbs, Host* host) : inv_(std::move(inv)), dbs_(dbs), host_(host) {}

  const std::string& name() const { return inv_.name; }
  const std::string& label() const { return inv_.label; }
  const Invocation& invocation() const { return inv_; }
  Dbs& dbs() { return *dbs_; }
  Host& host() { return *host_; }

  // Reads argument `param` (snake case) from its camel-case key. The error is the
  // framework's argument error: "invalid args `key` for command `name`: reason".
  template <class T>
  Result<T> arg(std::string_view param) const {
    std::string key = camel_case(param);
    const Json* v = find(key);
    if (!v || v->is_null()) {
      if constexpr (is_optional<T>::value) return T();
      return fail(arg_error(key, "command " + inv_.name + " missing required key " + key));
    }
    auto r = JsonReader<T>::read(*v);
    if (!r) return fail(arg_error(key, r.error().message));
    return std::move(*r);
  }

  // The framework's argument error for `key` (camel case), for a body's own checks.
  std::string arg_error(const std::string& key, const std::string& reason) const;

 private:
  template <class U> struct is_optional : std::false_type {};
  template <class U> struct is_optional<std::optional<U>> : std::true_type {};
  const Json* find(const std::string& key) const;

  Invocation inv_;
  Dbs* dbs_;
  Host* host_;
};

// A command body answers a JSON value (null for none) or an error.
using CommandFn = std::function<Result<OJson>(CommandCall&)>;

// Where a body runs: Inline answers at once on the calling thread (only for
// bodies that never wait), Worker on the command pool, Blocking on the pool for
// long file and network work.
enum class Pool { Inline, Worker, Blocking };

// One command as its subsystem declares it: registry.add({"search_songs", Pool::Worker, search}).
struct Command {
  std::string_view name;
  Pool pool;
  CommandFn body;
};

// Every command name the page may call, in the order of the page's API.
const std::vector<std::string_view>& command_names();

// Name -> pool and body. Every name of command_names() starts out answering that
// it is not available in this build, until its subsystem adds it.
class CommandRegistry {
 public:
  struct Entry {
    Pool pool;
    CommandFn body;
  };

  CommandRegistry();
  // Throws std::logic_error for a name outside command_names() or one added twice.
  void add(Command command);
  const Entry* find(std::string_view name) const;

 private:
  struct Slot {
    Entry entry;
    bool added = false;
  };
  std::map<std::string, Slot, std::less<>> slots_;
};

// Runs a body where its task ends: an exception becomes the logged message
// "command {name} failed: ...", and an error marked for the log is logged. The
// error answered is the message alone.
Result<OJson> run_command(const CommandFn& body, CommandCall& call);

}  // namespace vl
