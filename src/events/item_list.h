// The run sheet as the operator sees it: every item of an event in order with
// its display title, whether its song or file is gone, and the background and
// theme it really shows.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "core/sqlite.h"
#include "events/background.h"
#include "lib/dbs.h"

namespace vl::events {

// (book code, book name) of one Bible version, in the names of its language.
using BookList = std::vector<std::pair<std::string, std::string>>;
// Reads a version's book list; an error for a version that is not installed
// or cannot be read. It takes the version's own lock.
using BookListReader = std::function<Result<BookList>(Dbs&, std::string_view version)>;

// Book lists read during one call; a failed read is tried again later.
class BookNameCache {
 public:
  BookNameCache(Dbs& dbs, BookListReader reader) : dbs_(dbs), reader_(std::move(reader)) {}
  std::optional<std::string> name(const std::string& version, const std::string& code);

 private:
  Dbs& dbs_;
  BookListReader reader_;
  std::map<std::string, BookList, std::less<>> lists_;
};

struct EffectiveBg {
  Bg bg;
  std::optional<std::int64_t> from;  // the item whose own background it is
};

struct ItemView {
  std::int64_t id = 0;
  std::string kind, title, subtitle;
  bool missing = false;
  std::optional<std::int64_t> song_id;
  std::vector<std::string> translations;
  std::optional<std::string> book;
  std::optional<std::int64_t> chapter, verse_start, verse_end;
  std::optional<std::string> body, custom_title, lang, timer_mode;
  std::optional<std::int64_t> duration_secs;
  std::optional<std::string> target_time, clock_format;
  bool show_seconds = false;
  std::optional<std::int64_t> media_id;
  bool autoplay = true, repeat = false;
  Bg bg;
  std::optional<EffectiveBg> eff;
  std::optional<std::string> transition;
  std::optional<std::int64_t> theme_id, theme_eff;
};

// "5:00", "1:00:00".
std::string format_duration(std::int64_t seconds);

// Both connections are held by the caller (events store first). A song,
// file or event that is gone is shown as such; every other failure of the
// store is returned.
Result<std::vector<ItemView>> load_event_items(sqlite::Connection& events, sqlite::Connection& songs,
                                               BookNameCache& books, std::int64_t event_id);

OJson item_view_json(const ItemView& item);

}  // namespace vl::events
