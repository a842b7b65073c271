// Runs one command of a registry as the dispatcher's task does (errors marked for
// the log are logged), on the calling thread.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "lib/command.h"

namespace vl::testing {

inline Result<OJson> run_named(const CommandRegistry& registry, const std::string& name, Json args, Dbs* dbs,
                               Host* host) {
  const CommandRegistry::Entry* entry = registry.find(name);
  if (!entry) {
    ADD_FAILURE() << "no command " << name;
    return fail("no command " + name);
  }
  CommandCall call(Invocation{name, "main", std::move(args), std::nullopt, {}}, dbs, host);
  return run_command(entry->body, call);
}

}  // namespace vl::testing
