// Routes a call by name to its command and answers through the reply exactly once.
#pragma once
#include <atomic>
#include <functional>
#include <string>

#include "core/executor.h"
#include "lib/command.h"

namespace vl {

// ok: the value as JSON text; error: the message the page's promise rejects with.
using Reply = std::function<void(Result<std::string>)>;

std::string command_not_found(std::string_view name);  // "Command {name} not found"

class Dispatcher {
 public:
  Dispatcher(CommandRegistry registry, Dbs& dbs, Host& host, Executor& executor);

  // false (and no reply) when the name is none of the commands; the caller then
  // rejects with command_not_found. Otherwise the reply comes from a pool thread,
  // or before dispatch returns for an Inline command.
  bool dispatch(Invocation inv, Reply reply);

 private:
  CommandRegistry registry_;
  Dbs& dbs_;
  Host& host_;
  Executor& executor_;
  std::atomic<std::uint64_t> received_{0};
};

}  // namespace vl
