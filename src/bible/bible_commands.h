// The Bible reading commands: versions, books, chapters, passages, references,
// cross references and word search.
#pragma once
#include "lib/command.h"

namespace vl::bible {

void register_bible_commands(CommandRegistry& registry);

}  // namespace vl::bible
