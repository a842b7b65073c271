/*
 * Opens the song library in three steps: ensure_library copies the seed when nothing stands at the
 * path, the connection is opened, and prepare_songs_db adds an index and migrates files below the
 * current schema version. The migration runs as one transaction with foreign keys off, repairing
 * rows first, then the songs table, then the search text, and last the full-text table with its
 * triggers and the version number. Later steps rely on earlier ones, and a failure rolls the whole
 * migration back.
 */
#include "lyrics/song_db.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "core/schema_pragmas.h"
#include "core/text.h"
#include "lib/durable_file.h"
#include "lib/log.h"
#include "lyrics/db_read.h"
#include "lyrics/fts_query.h"
#include "lyrics/song_input.h"

namespace vl::lyrics {
namespace fs = std::filesystem;
namespace {

std::string os_text(int err) { return os_error_text(std::error_code(err, std::system_category())); }

// Creates the library from the seed when nothing exists at its path. A path that
// exists but cannot be examined stops here, leaving whatever is there untouched.
Status ensure_library(const fs::path& db, const fs::path& seed) {
  struct stat st;
  // lstat does not follow links, so a link whose target is missing counts as existing and is not
  // replaced by the seed.
  if (::lstat(db.c_str(), &st) == 0) return {};
  if (errno != ENOENT) return fail("Could not read your song library: " + os_text(errno));

  if (db.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(db.parent_path(), ec);
    if (ec) return fail(os_text(ec.value()));
  }
  if (auto copied = copy_file_durably(seed, db); !copied)
    return fail("Could not create your song library: " + copied.error().message);
  return {};
}

struct Row {
  std::int64_t id;
  std::string a, b;
};

// NFC for titles and bodies of the oldest files; rows already in NFC stay unwritten.
Status normalize_titles_and_bodies(sqlite::Connection& db) {
  // All rows are read before the first UPDATE, so the SELECT never walks a table that is being
  // changed.
  std::vector<Row> rows;
  {
    auto st = VL_TRY(db.prepare("SELECT id, title, body FROM songs"));
    while (VL_TRY(st.step())) rows.push_back({st.get_int(0), VL_TRY(text_column(st, 1)), VL_TRY(text_column(st, 2))});
  }
  auto up = VL_TRY(db.prepare("UPDATE songs SET title=?, body=? WHERE id=?"));
  for (const auto& r : rows) {
    std::string title = text::nfc(r.a), body = text::nfc(r.b);
    if (title == r.a && body == r.b) continue;
    up.reset();
    up.bind_all(title, body, r.id);
    VL_CHECK(up.run());
  }
  return {};
}

// A language code that breaks the stored-code rule would stop the start (the
// rebuilt table checks its length): trim and lower-case it, or fall back.
Status repair_languages(sqlite::Connection& db) {
  std::vector<std::pair<std::int64_t, std::optional<std::string>>> rows;
  {
    auto st = VL_TRY(db.prepare("SELECT id, lang FROM songs"));
    while (VL_TRY(st.step())) rows.emplace_back(st.get_int(0), st.get_opt_text(1));
  }
  auto up = VL_TRY(db.prepare("UPDATE songs SET lang=? WHERE id=?"));
  for (const auto& [id, lang] : rows) {
    std::string fixed = lang ? clean_lang(*lang) : std::string();
    if (!is_valid_lang(fixed)) fixed = std::string(kFallbackLang);
    if (lang && fixed == *lang) continue;
    up.reset();
    up.bind_all(fixed, id);
    VL_CHECK(up.run());
  }
  return {};
}

// AUTOINCREMENT keeps the id of a deleted song from going to a new one, so a
// run-sheet item that still refers to it never shows a different song.
constexpr std::string_view kRebuildSongs =
    "CREATE TABLE songs_new (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL, "
    "lang TEXT NOT NULL CHECK (length(lang) BETWEEN 2 AND 8), body TEXT NOT NULL, author TEXT, "
    "video_url TEXT, notes TEXT, key TEXT, updated_at TEXT);"
    "INSERT INTO songs_new SELECT id, title, lang, body, author, video_url, notes, key, updated_at FROM songs;"
    "DROP TABLE songs;"
    "ALTER TABLE songs_new RENAME TO songs;"
    "CREATE INDEX IF NOT EXISTS songs_lang ON songs(lang);";

Result<bool> has_autoincrement(sqlite::Connection& db) {
  auto st = VL_TRY(db.prepare("SELECT 1 FROM sqlite_master WHERE type='table' AND name='songs' AND "
                              "sql LIKE '%AUTOINCREMENT%'"));
  return VL_TRY(st.step());
}

// Rewrites search_text for every song, filled or not. It runs while the triggers are dropped, so
// these updates do not reach a full-text table.
Status fill_search_text(sqlite::Connection& db) {
  std::vector<std::pair<std::int64_t, std::string>> rows;
  {
    auto st = VL_TRY(db.prepare("SELECT id, body FROM songs"));
    while (VL_TRY(st.step())) rows.emplace_back(st.get_int(0), VL_TRY(text_column(st, 1)));
  }
  auto up = VL_TRY(db.prepare("UPDATE songs SET search_text=? WHERE id=?"));
  for (const auto& [id, body] : rows) {
    up.reset();
    up.bind_all(build_search_text(body), id);
    VL_CHECK(up.run());
  }
  return {};
}

// 'rebuild' reads the search_text column itself, without the triggers' fallback to body, so
// fill_search_text has to run first. The version is set in the same transaction, so it moves only
// together with the tables.
std::string index_and_triggers_sql() {
  auto schema = songs_fts_schema();
  std::string sql = "DROP TABLE IF EXISTS songs_fts;";
  sql += schema[0].sql + ";";
  sql +=
      "INSERT INTO songs_fts(songs_fts) VALUES('rebuild');"
      "DROP TRIGGER IF EXISTS songs_ai; DROP TRIGGER IF EXISTS songs_ad; DROP TRIGGER IF EXISTS songs_au;";
  for (std::size_t i = 1; i < schema.size(); ++i) sql += schema[i].sql + ";";
  sql += "PRAGMA user_version = " + std::to_string(kSongsSchemaVersion) + ";";
  return sql;
}

Status migrate_in_transaction(sqlite::Connection& db, int version) {
  auto tx = VL_TRY(sqlite::Transaction::begin(db));
  if (version <= 0) VL_CHECK(normalize_titles_and_bodies(db));
  // The triggers go before repair_languages updates songs, or each update would also write to the
  // full-text table.
  VL_CHECK(db.exec("DROP TRIGGER IF EXISTS songs_ai; DROP TRIGGER IF EXISTS songs_ad; "
                   "DROP TRIGGER IF EXISTS songs_au; DROP TABLE IF EXISTS songs_fts;"));
  VL_CHECK(repair_languages(db));
  // Only a version 2 table that already has AUTOINCREMENT is kept. The rebuilt one has no
  // search_text, which is why the column check comes after.
  if (version != 2 || !VL_TRY(has_autoincrement(db))) VL_CHECK(db.exec(kRebuildSongs));
  {
    auto st = VL_TRY(db.prepare("SELECT 1 FROM pragma_table_info('songs') WHERE name='search_text'"));
    if (!VL_TRY(st.step())) VL_CHECK(db.exec("ALTER TABLE songs ADD COLUMN search_text TEXT"));
  }
  VL_CHECK(fill_search_text(db));
  VL_CHECK(db.exec(index_and_triggers_sql()));
  return tx.commit();
}

Status migrate(sqlite::Connection& db, int version) {
  VL_CHECK(set_foreign_keys(db, false));
  Status migrated = migrate_in_transaction(db, version);  // rolled back on failure
  Status restored = set_foreign_keys(db, true);
  // A failure to turn foreign keys on again is reported ahead of the migration's own result.
  if (!restored) return restored;
  return migrated;
}

}  // namespace

// SongIndex::build compares these texts with sqlite_master and gives up on any difference, so a
// changed character needs a higher kSongsSchemaVersion for existing files.
std::vector<SchemaObject> songs_fts_schema() {
  std::string table =
      "CREATE VIRTUAL TABLE songs_fts USING fts5(title, search_text, content='songs', content_rowid='id', "
      "tokenize=\"unicode61 tokenchars '";
  table += INDIC_TOKEN_CHARS;
  table += "'\")";
  // songs_fts keeps no copy of the text, so 'delete' must be given exactly what was indexed; old
  // and new therefore use the same COALESCE.
  return {
      {"songs_fts", std::move(table)},
      {"songs_ai",
       "CREATE TRIGGER songs_ai AFTER INSERT ON songs BEGIN INSERT INTO songs_fts(rowid, title, search_text) "
       "VALUES (new.id, new.title, COALESCE(new.search_text, new.body)); END"},
      {"songs_ad",
       "CREATE TRIGGER songs_ad AFTER DELETE ON songs BEGIN INSERT INTO songs_fts(songs_fts, rowid, title, "
       "search_text) VALUES ('delete', old.id, old.title, COALESCE(old.search_text, old.body)); END"},
      {"songs_au",
       "CREATE TRIGGER songs_au AFTER UPDATE ON songs BEGIN INSERT INTO songs_fts(songs_fts, rowid, title, "
       "search_text) VALUES ('delete', old.id, old.title, COALESCE(old.search_text, old.body)); "
       "INSERT INTO songs_fts(rowid, title, search_text) VALUES (new.id, new.title, "
       "COALESCE(new.search_text, new.body)); END"},
  };
}

Status prepare_songs_db(sqlite::Connection& db) {
  VL_CHECK(db.exec("CREATE INDEX IF NOT EXISTS book_numbers_song ON book_numbers(song_id)"));
  auto version = VL_TRY(db.query_int("PRAGMA user_version"));
  // A file of a higher version is opened as it is.
  if (version >= kSongsSchemaVersion) return {};
  return migrate(db, static_cast<int>(version));
}

Result<sqlite::Connection> open_songs_db(const fs::path& db, const fs::path& seed) {
  VL_CHECK(ensure_library(db, seed));
  auto conn = VL_TRY(sqlite::Connection::open(db));
  VL_CHECK(prepare_songs_db(conn));  // conn closes on failure
  return conn;
}

}  // namespace vl::lyrics
