// The song commands: compose_body, search_songs, song_languages, create_song,
// update_song, delete_song, get_song, preview_slides.
#pragma once
#include "lib/command.h"

namespace vl::lyrics {

void register_song_commands(CommandRegistry& registry);

}  // namespace vl::lyrics
