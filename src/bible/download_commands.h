// The commands of the Bible catalogue: the versions on offer, a download and a
// removal.
#pragma once
#include "bible/bible_download.h"
#include "lib/command.h"

namespace vl::bible {

// Tests give the service's prefixes and CA; the program uses the build's.
void register_download_commands(CommandRegistry& registry, BibleDownloadConfig config = {});

}  // namespace vl::bible
