#pragma once
#include "lib/command.h"

namespace vl {

// Installs every command body that needs no desktop host of its own. The GTK
// layer adds the window commands afterwards.
void register_all_commands(CommandRegistry& registry);

}  // namespace vl
