#include "lib/dispatch.h"

#include <exception>
#include <memory>

#include "lib/log.h"

namespace vl {

std::string command_not_found(std::string_view name) { return "Command " + std::string(name) + " not found"; }

Dispatcher::Dispatcher(CommandRegistry registry, Dbs& dbs, Host& host, Executor& executor)
    : registry_(std::move(registry)), dbs_(dbs), host_(host), executor_(executor) {}

namespace {

// Runs one body and answers exactly once, whatever the body does.
void run_task(const CommandFn& fn, CommandCall& call, const Reply& reply) {
  Result<std::string> answer = fail("");
  try {
    auto r = fn(call);
    if (r)
      answer = r->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    else
      answer = fail(std::move(r).error());
  } catch (const std::exception& e) {
    answer = fail(log_error_text("command " + call.name() + " failed: " + e.what()));
  } catch (...) {
    answer = fail(log_error_text("command " + call.name() + " failed"));
  }
  try {
    reply(std::move(answer));
  } catch (...) {
    log_line("ERROR", "answer to command " + call.name() + " could not be delivered");
  }
}

}  // namespace

bool Dispatcher::dispatch(Invocation inv, Reply reply) {
  Pool pool = Pool::Worker;
  const CommandFn* fn = registry_.find(inv.name, &pool);
  if (!fn) return false;
  if (inv.name == "get_app_version") {
    reply(Json(VL_VERSION).dump());
    return true;
  }
  auto call = std::make_shared<CommandCall>(std::move(inv), &dbs_, &host_);
  // The task keeps its own copy of the body: it may still be queued when the
  // dispatcher goes away at exit.
  auto task = [fn = *fn, call, reply = std::move(reply)] { run_task(fn, *call, reply); };
  if (pool == Pool::Blocking)
    executor_.spawn_blocking(std::move(task));
  else if (pool == Pool::Inline)
    task();
  else
    executor_.spawn(std::move(task));
  return true;
}

}  // namespace vl
