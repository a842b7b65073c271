// Whether the web engine composites its pages with the GPU or paints them itself.
#pragma once
#include <filesystem>

namespace vl {

// True when the folder of direct-rendering devices has a render node
// ("renderD" followed by its number) that this user may open. Without one the
// engine's compositing runs on the software OpenGL renderer, where a change
// takes several times longer to reach the screen than when the engine paints
// the page into memory itself, and what it draws is the same.
bool has_gpu_render_node(const std::filesystem::path& dri_folder = "/dev/dri");

}  // namespace vl
