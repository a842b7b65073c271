// Downloading a version from the catalogue into the bibles folder, installing it
// in place of an older copy, and removing a downloaded version.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/result.h"
#include "bible/catalogue_site.h"
#include "lib/dbs.h"
#include "lib/host.h"

namespace vl::bible {

inline constexpr std::uint64_t kMaxBibleBytes = 209'715'200;
// A progress event each time at least this much more has arrived.
inline constexpr std::uint64_t kProgressStep = 262'144;

inline constexpr const char* kAlreadyDownloading = "That Bible is already being downloaded.";
inline constexpr const char* kNotInCatalog = "That Bible is not in the catalog";
inline constexpr const char* kComesWithProgram = "That Bible comes with the program.";
inline constexpr const char* kTooLarge = "That file is larger than a Bible should be, so it was not downloaded.";
inline constexpr const char* kCouldNotSave = "Could not save the Bible.";
inline constexpr const char* kCannotRemove = "This Bible cannot be removed";
inline constexpr const char* kRemoveWhileDownloading =
    "That Bible is being downloaded right now. Try again when the download has finished.";

struct BibleDownloadConfig {
  BibleCatalogueSite site = release_bible_catalogue_site();
  std::uint64_t max_bytes = kMaxBibleBytes;
};

// Fetches the catalogue, streams the version's file to "{id}.sqlite.part" with
// "bible:progress" events, checks it and installs it as "{id}.sqlite" in one
// rename (readers of the old file keep it), then registers it and deletes its
// old search index. Blocks for the whole transfer. On every way out the id is
// free again and no ".part" file is left.
Status download_bible(Dbs& dbs, Host& host, const BibleDownloadConfig& config, std::string_view id);

// Deletes a downloaded version and its search index; refused for a version
// that comes with the program, one that is not installed, and one that is
// being downloaded.
Status remove_bible(Dbs& dbs, std::string_view id);

}  // namespace vl::bible
