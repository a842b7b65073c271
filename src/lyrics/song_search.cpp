/*
 * Answers library searches from the in-memory index when it can, and by SQL otherwise.
 * search_songs_into brings the index in step first, then lists or ranks through it; if the index
 * is unavailable or its search fails, by_statement runs the equivalent query. Both paths hand rows
 * to the same sink, and search_songs merely collects them. The fallback cannot repeat rows,
 * because the index hands none until its ranking is complete.
 */
#include "lyrics/song_search.h"

#include <algorithm>

#include "core/text.h"
#include "lyrics/db_read.h"
#include "lyrics/fts_query.h"
#include "lyrics/song_index.h"
#include "lyrics/stops_on_request.h"

namespace vl::lyrics {
namespace {

// The statements the index answers like; they run themselves when the index
// cannot stand in for songs_fts.
Status by_statement(sqlite::Connection& db, const std::vector<std::string>& words, std::string_view lang,
                    const SongHitSink& sink, const std::stop_token& stop, std::int64_t limit) {
  if (stop.stop_requested()) return fail(std::string(kSearchCancelled));
  sqlite::Statement st;
  if (words.empty()) {
    st = VL_TRY(db.prepare("SELECT id, title, lang FROM songs WHERE (?1='' OR lang=?1) ORDER BY title LIMIT ?2"));
    st.bind(1, lang).bind(2, limit);
  } else {
    st = VL_TRY(db.prepare(
        "SELECT s.id, s.title, s.lang FROM songs_fts f JOIN songs s ON s.id=f.rowid "
        "WHERE songs_fts MATCH ?1 AND (?2='' OR s.lang=?2) ORDER BY bm25(songs_fts, 5.0, 1.0) LIMIT ?3"));
    st.bind(1, match_expression(words)).bind(2, lang).bind(3, limit);
  }
  StopsOnRequest stops(db, stop);
  while (true) {
    auto row = st.step();
    // A step that fails after a stop was requested is reported as cancelled; other failures keep
    // their own message.
    if (!row && stop.stop_requested()) return fail(std::string(kSearchCancelled));
    if (!VL_TRY(std::move(row))) break;
    // The texts point into the current row, so the sink must be done with them before the next
    // step.
    sink(st.get_int(0), VL_TRY(text_view_column(st, 1)), VL_TRY(text_view_column(st, 2)));
  }
  return {};
}

}  // namespace

Status search_songs_into(sqlite::Connection& db, std::string_view query, std::string_view lang,
                         const SongHitSink& sink, const std::stop_token& stop, std::int64_t limit) {
  // A negative limit becomes 0; SQLite would read it as no limit, and the cast below would make it
  // huge.
  limit = std::clamp<std::int64_t>(limit, 0, kMaxSongHits);
  const auto rows = static_cast<std::size_t>(limit);
  std::vector<std::string> words = query_words(text::trim_view(query));
  SongIndex* index = song_index(db);
  // An error from sync is returned at once; only false leads on to the statement.
  if (index && VL_TRY(index->sync(db))) {
    if (stop.stop_requested()) return fail(std::string(kSearchCancelled));
    if (words.empty()) {
      index->list(lang, rows, sink);
      return {};
    }
    StopsOnRequest stops(db, stop);
    auto answered = index->search(db, words, lang, rows, stop, sink);
    if (answered && *answered) return {};
    if (stop.stop_requested()) return fail(std::string(kSearchCancelled));
    // A failure inside the index (before any row was handed): the statement
    // answers, or says what failed.
  }
  return by_statement(db, words, lang, sink, stop, limit);
}

Result<std::vector<SongHit>> search_songs(sqlite::Connection& db, std::string_view query, std::string_view lang,
                                          const std::stop_token& stop) {
  std::vector<SongHit> hits;
  VL_CHECK(search_songs_into(
      db, query, lang,
      [&](std::int64_t id, std::string_view title, std::string_view hit_lang) {
        // The views end with the call, so both texts are copied.
        hits.push_back({id, std::string(title), std::string(hit_lang)});
      },
      stop));
  return hits;
}

Result<std::vector<std::string>> song_languages(sqlite::Connection& db) {
  auto st = VL_TRY(db.prepare("SELECT DISTINCT lang FROM songs ORDER BY lang"));
  std::vector<std::string> out;
  while (VL_TRY(st.step())) out.push_back(VL_TRY(text_column(st, 0)));
  return out;
}

}  // namespace vl::lyrics
