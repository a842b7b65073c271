// The Bible reading commands: versions, books, chapters, passages, references,
// cross references and word search; and the catalogue's download and removal.
#pragma once
#include "bible/bible_download.h"
#include "lib/command.h"

namespace vl::bible {

// The catalogue commands use the given service (the build's by default).
void register_bible_commands(CommandRegistry& registry, BibleDownloadConfig downloads = {});

}  // namespace vl::bible
