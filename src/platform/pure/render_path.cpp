#include "platform/pure/render_path.h"

#include <unistd.h>

#include <string>

namespace vl {

bool has_gpu_render_node(const std::filesystem::path& dri_folder) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dri_folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // One this user may not open is no GPU for the engine either.
    if (name.starts_with("renderD") && name.size() > 7 && ::access(it->path().c_str(), R_OK | W_OK) == 0) return true;
  }
  return false;
}

}  // namespace vl
