// One run-sheet item as the page sends it, and the checks it passes before it
// is stored.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "core/sqlite.h"

namespace vl::events {

struct ItemInput {
  std::string kind;
  std::optional<std::string> title;
  std::optional<std::int64_t> song_id;
  std::optional<std::vector<std::string>> translations;
  std::optional<std::string> book;
  std::optional<std::int64_t> chapter, verse_start, verse_end;
  std::optional<std::string> body, lang;
  std::optional<std::string> timer_mode;
  std::optional<std::int64_t> duration_secs;
  std::optional<std::string> target_time, clock_format;
  std::optional<bool> show_seconds;
  std::optional<std::int64_t> media_id;
  std::optional<bool> autoplay, repeat;
};

// True for a time of day written HH:MM (07:05, 23:59).
bool parse_hh_mm(const std::optional<std::string>& text);

// Far more than any title and text slide; a pasted text beyond it would go
// out with every list of the run sheet and every slide shown of it.
inline constexpr std::size_t kMaxItemTextBytes = 256 * 1024;
inline constexpr const char* kItemTooLong = "The text is too long: an item holds at most 256 KB of text.";

// The item with its title, text, language and clock defaults normalised, or
// the operator's message for the first rule it breaks (kItemTooLong first).
Result<ItemInput> validate_item(ItemInput item);

// An image, video or audio item must name a library file of its own kind.
// Only "no row" is a plain message; any other failure of the read is
// SQLite's, marked for the log.
Status check_item_media(sqlite::Connection& db, const ItemInput& item);

}  // namespace vl::events

namespace vl {
template <> struct JsonReader<events::ItemInput> {
  static Result<events::ItemInput> read(const Json& v);
};
}  // namespace vl
