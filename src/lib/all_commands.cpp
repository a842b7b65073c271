/*
 * Fills the registry subsystem by subsystem; a name added twice throws.
 */
#include "lib/all_commands.h"

#include "lib/frame_commands.h"
#include "lyrics/song_commands.h"

namespace vl {

void register_all_commands(CommandRegistry& registry) {
  register_frame_commands(registry);
  lyrics::register_song_commands(registry);
}

}  // namespace vl
