/*
 * Builds and checks a version's full-text index file. index_stamp sums up the Bible's present
 * state in a short string, open_current_index accepts an existing file only if it carries that
 * same string, and build_search_index writes a new file when the caller finds none. The build
 * fills a temporary file, closes it, and only then renames it over the old index, so a reader
 * never opens one that is half filled.
 */
#include "bible/search_index.h"

#include <system_error>

#include "bible/books.h"
#include "core/sqlite_columns.h"
#include "core/text.h"
#include "lib/log.h"
#include "lyrics/fts_query.h"

namespace fs = std::filesystem;

namespace vl::bible {
namespace {

// The token characters are spliced between single quotes inside a double-quoted argument, so a
// quote among them would break the statement.
std::string schema_sql() {
  std::string sql =
      "CREATE TABLE info (key TEXT PRIMARY KEY, value TEXT);"
      "CREATE VIRTUAL TABLE v USING fts5(text, book UNINDEXED, chapter UNINDEXED, verse UNINDEXED, "
      "tokenize=\"porter unicode61 tokenchars '";
  sql += lyrics::INDIC_TOKEN_CHARS;
  sql += "'\");";
  return sql;
}

Status fill_index(sqlite::Connection& bible, sqlite::Connection& index, const std::string& stamp) {
  // The file is thrown away on any failure, so its journal need not outlive a
  // crash: one left on disk would be rolled into the next build's new file.
  VL_CHECK(index.exec("PRAGMA journal_mode=MEMORY"));
  VL_CHECK(index.exec(schema_sql()));
  auto tx = VL_TRY(sqlite::Transaction::begin(index));
  auto verses =
      VL_TRY(bible.prepare("SELECT book, chapter, verseid, COALESCE(versetexts, '') FROM verses ORDER BY canon_order"));
  auto insert = VL_TRY(index.prepare("INSERT INTO v (text, book, chapter, verse) VALUES (?1, ?2, ?3, ?4)"));
  while (VL_TRY(verses.step())) {
    auto book = VL_TRY(sqlite::text_at(verses, 0));
    auto chapter = VL_TRY(sqlite::int_at(verses, 1));
    auto verse_id = VL_TRY(sqlite::text_at(verses, 2));
    // NFC gives composed and decomposed spellings of a word the same tokens.
    insert.bind(1, text::nfc(clean_verse_text(verses.get_text(3))))
        .bind(2, book)
        .bind(3, chapter)
        .bind(4, verse_number(verse_id));
    VL_CHECK(insert.run());
    insert.reset();
  }
  // Written in the same transaction as the verses, so a stamp never stands in a file that lacks
  // them.
  auto st = VL_TRY(index.prepare("INSERT INTO info VALUES ('stamp', ?1)"));
  st.bind(1, stamp);
  VL_CHECK(st.run());
  return tx.commit();
}

}  // namespace

// Revision 3 with 31000 verses gives "v1:r3:n31000". An empty meta table or a NULL revision counts
// as 0, while a missing table is an error.
Result<std::string> index_stamp(sqlite::Connection& bible) {
  auto st = VL_TRY(bible.prepare("SELECT revision FROM meta LIMIT 1"));
  std::int64_t revision = VL_TRY(st.step()) ? st.get_opt_int(0).value_or(0) : 0;
  auto verses = VL_TRY(bible.query_int("SELECT count(*) FROM verses"));
  return "v" + std::to_string(kIndexFormat) + ":r" + std::to_string(revision) + ":n" + std::to_string(verses);
}

std::optional<sqlite::Connection> open_current_index(const fs::path& index_path, const std::string& stamp) {
  auto index = sqlite::Connection::open(index_path, sqlite::OpenMode::ReadOnly);
  if (!index) return std::nullopt;
  {
    // The statement must be gone before the connection is moved out, hence the inner block.
    auto st = index->prepare("SELECT value FROM info WHERE key='stamp'");
    if (!st || !st->step().value_or(false) || st->is_null(0) || st->get_text(0) != stamp) return std::nullopt;
  }
  return std::move(*index);
}

Status build_search_index(sqlite::Connection& bible, const std::string& stamp, const fs::path& index_path,
                          FileSystem& files) {
  fs::path folder = index_path.has_parent_path() ? index_path.parent_path() : fs::path(".");
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return fail(os_error_text(ec));
  // The temporary file sits beside the index, so the rename stays within one file system and
  // replaces the old file in one step.
  fs::path tmp = index_path;
  tmp.replace_extension("fts.tmp");
  (void)files.remove(tmp);  // left by an interrupted build

  // Declared outside the block so that the result survives it, while the connection closes before
  // the file is removed or renamed.
  Status filled;
  {
    auto index = sqlite::Connection::open(tmp, sqlite::OpenMode::ReadWriteCreate);
    filled = index ? fill_index(bible, *index, stamp) : Status(fail(index.error()));
  }
  if (!filled) {
    (void)files.remove(tmp);
    return filled;
  }
  VL_CHECK(files.rename(tmp, index_path));
  return files.sync_folder(folder);
}

}  // namespace vl::bible
