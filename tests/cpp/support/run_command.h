// Runs one command of a registry as the dispatcher's task does (errors marked for
// the log are logged), on the calling thread. An answer written as JSON text is
// read back, as the page reads it.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "core/json_text.h"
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
  auto answer = run_command(entry->body, call);
  if (answer && is_json_text_value(*answer)) {
    auto read = OJson::parse(json_text(*answer), nullptr, false);
    EXPECT_FALSE(read.is_discarded()) << name << " answered text that is not JSON";
    return read;
  }
  return answer;
}

}  // namespace vl::testing
