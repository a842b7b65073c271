// A run sheet as plain text: a numbered outline, with the words of text
// slides and songs and the chords over them on request.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "core/result.h"
#include "core/sqlite.h"
#include "events/item_list.h"
#include "lyrics/slide.h"

namespace vl::events {

struct TextExportOptions {
  bool lyrics = false;
  bool chords = false;
  std::map<std::int64_t, int> transposes;  // song id -> semitones, already reduced
};

// The chord line and the words line of one lyric line, each chord above the
// first character of its text.
std::pair<std::string, std::string> place_chords(const lyrics::SlideLine& line);

// Both connections are held by the caller (events store first).
Result<std::string> run_sheet_text(sqlite::Connection& events, sqlite::Connection& songs, BookNameCache& books,
                                   std::int64_t event_id, const TextExportOptions& options);

}  // namespace vl::events
