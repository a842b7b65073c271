/*
 * Creates the media table or, when the SQL text that SQLite keeps for an existing one falls short,
 * copies its rows into a fresh table that takes over the name.
 */
#include "media/media_table.h"

#include <string>

namespace vl::media {

Status ensure_media_table(sqlite::Connection& db) {
  const std::string columns = "(" + std::string(kMediaColumnDefinitions) + ");";
  VL_CHECK(db.exec("CREATE TABLE IF NOT EXISTS media " + columns));
  // Gives 1 when the stored definition has both the quoted 'audio' and AUTOINCREMENT, and 0 when a
  // rebuild is due.
  auto current = VL_TRY(db.query_int(
      "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='media' "
      "AND instr(sql, '''audio''') > 0 AND instr(upper(sql), 'AUTOINCREMENT') > 0"));
  if (current) return {};
  auto sp = VL_TRY(sqlite::Savepoint::begin(db, "rebuild_media"));
  VL_CHECK(db.exec("CREATE TABLE media_new " + columns +
                   "INSERT INTO media_new (id, kind, name, file, thumb, bytes, last_used, created_at) "
                   "SELECT id, kind, name, file, thumb, bytes, last_used, created_at FROM media;"
                   "DROP TABLE media;"
                   "ALTER TABLE media_new RENAME TO media;"));
  return sp.release();
}

}  // namespace vl::media
