/*
 * Writes songs with prepared statements. Insert and update both derive search_text from the body
 * again, so the searched text follows a change of the lyrics.
 */
#include "lyrics/song_write.h"

namespace vl::lyrics {

Result<std::int64_t> insert_song(sqlite::Connection& db, const SongFields& song) {
  auto st = VL_TRY(db.prepare(
      "INSERT INTO songs (title, lang, body, author, key, search_text, updated_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, datetime('now'))"));
  st.bind_all(song.title, song.lang, song.body, song.author, song.key, build_search_text(song.body));
  VL_CHECK(st.run());
  // Read straight after the insert, since a later insert on this connection would replace it.
  return db.last_insert_rowid();
}

Result<bool> update_song(sqlite::Connection& db, std::int64_t id, const SongFields& song) {
  auto st = VL_TRY(db.prepare(
      "UPDATE songs SET title=?1, lang=?2, body=?3, author=?4, key=?5, search_text=?6, "
      "updated_at=datetime('now') WHERE id=?7"));
  st.bind_all(song.title, song.lang, song.body, song.author, song.key, build_search_text(song.body), id);
  VL_CHECK(st.run());
  // SQLite counts a matched row even when its values stay the same, so 0 means that no row has the
  // id.
  return db.changes() > 0;
}

Status delete_song(sqlite::Connection& db, std::int64_t id) {
  // A failing statement returns before commit, and each block destroys its statement before the
  // next step.
  auto tx = VL_TRY(sqlite::Transaction::begin(db));
  {
    auto st = VL_TRY(db.prepare("DELETE FROM book_numbers WHERE song_id=?"));
    st.bind(1, id);
    VL_CHECK(st.run());
  }
  {
    auto st = VL_TRY(db.prepare("DELETE FROM songs WHERE id=?"));
    st.bind(1, id);
    VL_CHECK(st.run());
  }
  return tx.commit();
}

}  // namespace vl::lyrics
