// The media library's commands: list, import, thumbnails, rename, usage, delete
// and recency.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "core/result.h"
#include "core/sqlite.h"
#include "lib/command.h"

namespace vl::media {

// How many themes show a library file. The composition root hands in the themes
// subsystem's count, so that the library needs no theme code (themes import
// their pictures through the library).
using ThemeUsageCount = std::function<Result<std::int64_t>(sqlite::Connection&, std::int64_t media_id)>;

void register_media_commands(CommandRegistry& registry, ThemeUsageCount themes_using);

// The "x-id" header of a thumbnail upload: an optional "+" or "-", then only
// digits, within the signed 64-bit range.
std::optional<std::int64_t> parse_media_id_header(std::string_view text);

}  // namespace vl::media
