// Cutting slides that have more lyric lines than the display shows.
#pragma once
#include <cstdint>
#include <vector>

#include "lyrics/slide.h"

namespace vl::lyrics {

// Replaces each slide of more than max_lines lines by evenly sized parts; later
// parts are labelled "Label (2)", ... and carry no hotkey. 0 means no limit.
std::vector<Slide> split_slides(std::vector<Slide> slides, std::uint32_t max_lines);

}  // namespace vl::lyrics
