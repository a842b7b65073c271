// The Bible catalogue as the service sends it, and the rule that turns one of
// its entries into a version on offer or drops it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace vl::bible {

// One entry of the catalogue; other keys are ignored.
struct Remote {
  std::string title;
  std::optional<std::string> abbreviation;
  std::string language;  // an English language name
  std::optional<std::int64_t> revision;
  std::optional<bool> downloadable;
  std::optional<std::string> download_url;
};

// One version on offer, as remote_bibles answers it.
struct RemoteBible {
  std::string id;
  std::string name;
  std::string abbr;
  std::string lang;
  std::int64_t revision = 0;
};

// a-z, 0-9 and "_", at least one: the only ids the downloads build paths from.
bool is_bible_id(std::string_view id);

// The whole document must be a JSON array of entries: one bad entry fails it.
// The error is the reader's message.
Result<std::vector<Remote>> parse_catalogue(std::string_view body);

struct CatalogueDownload {
  std::string id;
  std::string url;
};

// The id and URL of an entry on offer: a downloadable "{id}.sqlite" on the
// download host. Nothing for any other entry.
std::optional<CatalogueDownload> catalogue_download(const Remote& entry, std::string_view download_prefix);

// The offer an entry gives, or nothing when catalogue_download drops it.
std::optional<RemoteBible> remote_from_catalogue(const Remote& entry, std::string_view download_prefix);

OJson to_json(const RemoteBible& r);

}  // namespace vl::bible
