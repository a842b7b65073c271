#pragma once
#include "lib/command.h"

namespace vl::lyrics {

void register_song_commands(CommandRegistry& registry);

}  // namespace vl::lyrics
