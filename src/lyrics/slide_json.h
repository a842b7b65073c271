// The JSON forms of slides and songs: fixed key order, every key written, null for absent.
#pragma once
#include <vector>

#include "core/json.h"
#include "lyrics/slide.h"
#include "lyrics/song_load.h"

namespace vl::lyrics {

void write_slides_json(const std::vector<Slide>& slides, OJson& out);
OJson slides_json(const std::vector<Slide>& slides);
OJson song_json(const Song& song);

}  // namespace vl::lyrics
