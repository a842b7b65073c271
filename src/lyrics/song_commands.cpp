#include "lyrics/song_commands.h"

#include <fmt/format.h>

#include "core/json_text.h"
#include "core/text.h"
#include "lyrics/lyric_parser.h"
#include "lyrics/search_turns.h"
#include "lyrics/slide_json.h"
#include "lyrics/song_input.h"
#include "lyrics/song_load.h"
#include "lyrics/song_search.h"
#include "lyrics/song_write.h"

namespace vl::lyrics {

SearchTurns& song_search_turns() {
  static SearchTurns turns;
  return turns;
}

namespace {

// Who searches: the window and the view in it that named itself. A call that
// names no view is nobody's, so no other search stops it.
std::string search_caller(CommandCall& call, const std::optional<std::string>& view) {
  if (!view || view->empty()) return {};
  return call.label() + '\n' + *view;
}

// Every song command holds the library lock for its whole body.
Result<Guarded<sqlite::Connection>::Guard> lock_songs(CommandCall& call) { return call.dbs().songs_db.lock(); }

Result<OJson> compose_body(CommandCall& call) {
  auto stanzas = VL_TRY(call.arg<std::vector<StanzaInput>>("stanzas"));
  std::string body = compose_song_body(stanzas);
  VL_CHECK(check_song_size({body}));
  return OJson(std::move(body));
}

// Up to 10,000 rows on every key press: their text is written straight from
// the index, with no value built and freed for each row. `limit` answers only
// the first rows, for a list that shows its top before the rest has come.
Result<OJson> search(CommandCall& call) {
  auto query = VL_TRY(call.arg<std::string>("query"));
  auto lang = VL_TRY(call.arg<std::optional<std::string>>("lang"));
  auto view = VL_TRY(call.arg<std::optional<std::string>>("caller"));
  auto limit = VL_TRY(call.arg<std::optional<std::int64_t>>("limit"));
  if (limit && (*limit < 1 || *limit > kMaxSongHits))
    return fail(call.arg_error("limit", fmt::format("invalid value: integer `{}`, expected 1 to {}", *limit, kMaxSongHits)));
  auto turn = song_search_turns().take(search_caller(call, view), call.invocation().order);
  if (turn.stop().stop_requested()) return fail(std::string(kSearchCancelled));
  auto db = VL_TRY(lock_songs(call));
  std::string text = "[";
  auto row = [&](std::int64_t id, std::string_view title, std::string_view hit_lang) {
    if (text.size() > 1) text.push_back(',');
    text += "{\"id\":";
    fmt::format_int digits(id);
    text.append(digits.data(), digits.size());
    text += ",\"title\":";
    append_json_string(text, title);
    text += ",\"lang\":";
    append_json_string(text, hit_lang);
    text.push_back('}');
  };
  if (auto done = search_songs_into(*db, query, lang.value_or(""), row, turn.stop(), limit.value_or(kMaxSongHits));
      !done) {
    // A search its caller typed over is no failure: the caller drops its answer.
    if (done.error() == kSearchCancelled) return fail(std::move(done).error());
    return logged(fail(std::move(done).error()));
  }
  text.push_back(']');
  return json_text_value(text);
}

Result<OJson> languages(CommandCall& call) {
  auto db = VL_TRY(lock_songs(call));
  auto langs = VL_TRY(logged(song_languages(*db)));
  OJson out = OJson::array();
  for (auto& l : langs) out.push_back(std::move(l));
  return out;
}

// create_song and update_song answer database errors without a log line.
Result<OJson> create(CommandCall& call) {
  auto input = VL_TRY(call.arg<SongInput>("song"));
  auto db = VL_TRY(lock_songs(call));
  auto song = VL_TRY(song_from_input(input));
  return OJson(VL_TRY(insert_song(*db, song)));
}

Result<OJson> update(CommandCall& call) {
  auto id = VL_TRY(call.arg<std::int64_t>("id"));
  auto input = VL_TRY(call.arg<SongInput>("song"));
  auto db = VL_TRY(lock_songs(call));
  auto song = VL_TRY(song_from_input(input));
  if (!VL_TRY(update_song(*db, id, song))) return fail("Song not found");
  return OJson(nullptr);
}

Result<OJson> remove(CommandCall& call) {
  auto id = VL_TRY(call.arg<std::int64_t>("id"));
  auto db = VL_TRY(lock_songs(call));
  VL_CHECK(logged(delete_song(*db, id)));
  return OJson(nullptr);
}

Result<OJson> get(CommandCall& call) {
  auto id = VL_TRY(call.arg<std::int64_t>("id"));
  auto max_lines = VL_TRY(call.arg<std::optional<std::uint32_t>>("max_lines"));
  auto transpose = VL_TRY(call.arg<std::optional<std::int32_t>>("transpose"));
  Song song;
  {
    auto db = VL_TRY(lock_songs(call));
    song = VL_TRY(logged(load_song(*db, id, max_lines.value_or(0), transpose.value_or(0))));
  }
  return song_json(song);
}

Result<OJson> preview(CommandCall& call) {
  auto body = VL_TRY(call.arg<std::string>("body"));
  VL_CHECK(check_song_size({body}));
  return slides_json(parse_lyrics(text::nfc(body)));
}

}  // namespace

void register_song_commands(CommandRegistry& registry) {
  registry.add({"compose_body", Pool::Worker, compose_body});
  registry.add({"search_songs", Pool::Worker, search});
  registry.add({"song_languages", Pool::Worker, languages});
  registry.add({"create_song", Pool::Worker, create});
  registry.add({"update_song", Pool::Worker, update});
  registry.add({"delete_song", Pool::Worker, remove});
  registry.add({"get_song", Pool::Worker, get});
  registry.add({"preview_slides", Pool::Worker, preview});
}

}  // namespace vl::lyrics
