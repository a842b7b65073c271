// The background of an event or a run-sheet item: nothing of its own
// ("inherit"), a colour, or a picture or video of the media library.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/json_fields.h"
#include "core/result.h"
#include "core/sqlite.h"

namespace vl::events {

struct Bg {
  std::string mode = "inherit";
  std::optional<std::string> color;
  std::optional<std::int64_t> media_id;
  std::int64_t dim = 0;
  std::optional<std::string> text;
  std::optional<std::string> fit;
  bool operator==(const Bg&) const = default;
};

inline Bg bg_default() { return Bg{}; }

// The tables that carry a background; SQL gets their names from here only.
enum class BgTable { Events, EventItems };
std::string_view table_name(BgTable table);

// "#" and six hex digits after trimming, in lower case; nothing otherwise.
std::optional<std::string> normalize_hex_color(std::string_view text);

// Reads the columns bg_mode .. bg_fit of a row by name.
Result<Bg> bg_from_row(const sqlite::Statement& row);

// The background stored on the event or item with that id; nothing when there
// is no such row. SQLite's errors come back unmarked.
Result<std::optional<Bg>> stored_background(sqlite::Connection& db, BgTable table, std::int64_t id);

// {"mode","color","media_id","dim","text","fit"}, absent values as null.
OJson bg_json(const Bg& bg);

// Checks and normalises the background, writes it to the row and, for a
// media background, marks the file as just used, all in one transaction. The
// checks' messages are plain; SQLite's errors come back unmarked.
Status apply_background(sqlite::Connection& db, BgTable table, std::int64_t id, const Bg& background);

}  // namespace vl::events

namespace vl {
template <> struct JsonReader<events::Bg> {
  static Result<events::Bg> read(const Json& v);
};
}  // namespace vl
