#include "lib/dispatch.h"

#include <memory>

#include "core/json_text.h"
#include "core/text.h"
#include "lib/log.h"

namespace vl {

std::string command_not_found(std::string_view name) { return "Command " + text::excerpt(name) + " not found"; }

Dispatcher::Dispatcher(CommandRegistry registry, Dbs& dbs, Host& host, Executor& executor)
    : registry_(std::move(registry)), dbs_(dbs), host_(host), executor_(executor) {}

namespace {

// Answers exactly once, whatever the body does.
void run_task(const CommandFn& body, CommandCall& call, const Reply& reply) {
  Result<std::string> answer = fail("");
  auto r = run_command(body, call);
  if (r)
    answer = json_text(*r);
  else
    answer = fail(std::move(r).error());
  try {
    reply(std::move(answer));
  } catch (...) {
    log_line("ERROR", "answer to command " + call.name() + " could not be delivered");
  }
}

}  // namespace

bool Dispatcher::dispatch(Invocation inv, Reply reply) {
  const CommandRegistry::Entry* entry = registry_.find(inv.name);
  if (!entry) return false;
  inv.order = ++received_;
  auto call = std::make_shared<CommandCall>(std::move(inv), &dbs_, &host_);
  // The task keeps its own copy of the body: it may still be queued when the
  // dispatcher goes away at exit.
  auto task = [body = entry->body, call, reply = std::move(reply)] { run_task(body, *call, reply); };
  if (entry->pool == Pool::Blocking)
    executor_.spawn_blocking(std::move(task));
  else if (entry->pool == Pool::Inline)
    task();
  else
    executor_.spawn(std::move(task));
  return true;
}

}  // namespace vl
