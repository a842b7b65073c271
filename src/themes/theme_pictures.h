// A theme's picture references: the background's media id (whatever its mode)
// and those of its image layers, group members included. Layers of other kinds
// keep theirs as they are.
#pragma once
#include <cstdint>
#include <vector>

#include "themes/theme.h"

namespace vl::themes {

// The media ids a theme file should carry, each once: the background's first,
// then the image layers', each layer before its members.
std::vector<std::int64_t> picture_candidates(const Theme& theme);

// Library ids to positions in `pictures` (the ids of the pictures written, in
// order); an id not among them becomes null.
void index_picture_refs(Layer& layer, const std::vector<std::int64_t>& pictures);
void index_theme_pictures(Theme& theme, const std::vector<std::int64_t>& pictures);

// Positions to the ids the imported pictures got; a position that is negative
// or past the last picture becomes null.
void remap_layer_media(Layer& layer, const std::vector<std::int64_t>& new_ids);
void remap_imported_media(Theme& theme, const std::vector<std::int64_t>& new_ids);

}  // namespace vl::themes
