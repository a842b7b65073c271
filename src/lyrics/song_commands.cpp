#include "lyrics/song_commands.h"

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

// Every song command holds the library lock for its whole body.
Result<Guarded<sqlite::Connection>::Guard> lock_songs(CommandCall& call) { return call.dbs().songs_db.lock(); }

Result<OJson> compose_body(CommandCall& call) {
  auto stanzas = VL_TRY(call.arg<std::vector<StanzaInput>>("stanzas"));
  return OJson(compose_song_body(stanzas));
}

Result<OJson> search(CommandCall& call) {
  auto query = VL_TRY(call.arg<std::string>("query"));
  auto lang = VL_TRY(call.arg<std::optional<std::string>>("lang"));
  std::stop_token turn = song_search_turns().take();
  auto db = VL_TRY(lock_songs(call));
  auto hits = search_songs(*db, query, lang.value_or(""), turn);
  if (!hits) {
    // A search typed over is no failure: its answer is dropped anyway.
    if (hits.error() == kSearchCancelled) return fail(std::move(hits).error());
    return logged(fail(std::move(hits).error()));
  }
  // Up to 10,000 rows on every key press: each object is built in place.
  OJson out = OJson::array();
  auto& rows = out.get_ref<OJson::array_t&>();
  rows.reserve(hits->size());
  for (auto& h : *hits) {
    auto& row = rows.emplace_back(OJson::value_t::object).get_ref<OJson::object_t&>();
    row.reserve(3);
    row.emplace_back("id", h.id);
    row.emplace_back("title", std::move(h.title));
    row.emplace_back("lang", std::move(h.lang));
  }
  return out;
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
