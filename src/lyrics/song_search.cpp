#include "lyrics/song_search.h"

#include "core/text.h"
#include "lyrics/db_read.h"
#include "lyrics/fts_query.h"

namespace vl::lyrics {

Result<std::vector<SongHit>> search_songs(sqlite::Connection& db, std::string_view query, std::string_view lang) {
  std::optional<std::string> match = fts_query(text::trim_view(query));
  sqlite::Statement st;
  if (!match) {
    st = VL_TRY(db.prepare("SELECT id, title, lang FROM songs WHERE (?1='' OR lang=?1) ORDER BY title LIMIT ?2"));
    st.bind(1, lang).bind(2, kMaxSongHits);
  } else {
    st = VL_TRY(db.prepare(
        "SELECT s.id, s.title, s.lang FROM songs_fts f JOIN songs s ON s.id=f.rowid "
        "WHERE songs_fts MATCH ?1 AND (?2='' OR s.lang=?2) ORDER BY bm25(songs_fts, 5.0, 1.0) LIMIT ?3"));
    st.bind(1, *match).bind(2, lang).bind(3, kMaxSongHits);
  }
  std::vector<SongHit> hits;
  while (VL_TRY(st.step()))
    hits.push_back(SongHit{st.get_int(0), VL_TRY(text_column(st, 1)), VL_TRY(text_column(st, 2))});
  return hits;
}

Result<std::vector<std::string>> song_languages(sqlite::Connection& db) {
  auto st = VL_TRY(db.prepare("SELECT DISTINCT lang FROM songs ORDER BY lang"));
  std::vector<std::string> out;
  while (VL_TRY(st.step())) out.push_back(VL_TRY(text_column(st, 0)));
  return out;
}

}  // namespace vl::lyrics
