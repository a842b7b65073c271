// Data files are built under a temporary name beside the target and moved into
// place only when complete and flushed, so a failed or interrupted build never
// leaves a half-written file that a later build would take as up to date.
#pragma once
#include <filesystem>
#include <functional>

#include "core/result.h"

namespace vl::bible_data {

// Calls build with "<target>.part", then flushes it, renames it to target and
// flushes the folder. On any failure the temporary file is removed.
Status build_into_place(const std::filesystem::path& target,
                        const std::function<Status(const std::filesystem::path& part)>& build);

}  // namespace vl::bible_data
