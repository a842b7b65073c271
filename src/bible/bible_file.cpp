/*
 * Opens a Bible file, reads its description and decides whether a downloaded file may be
 * installed. read_bible_file takes the id from the file name and the rest from the meta table,
 * then puts the open connection into a shared handle. validate_bible_file builds on it: header
 * bytes first, then the description, then the tables and an integrity check through the same
 * connection. Failures of the inner steps carry their own errors, but the two outer functions
 * reduce them to no value or to one fixed message.
 */
#include "bible/bible_file.h"

#include <fstream>

#include "core/sqlite_columns.h"
#include "core/text.h"

namespace fs = std::filesystem;

namespace vl::bible {
namespace {

struct LanguageCode {
  std::string_view name, code;
};
// The names must stay in lower case, because language_code folds its input before it compares.
constexpr LanguageCode kLanguageCodes[] = {
    {"malayalam", "ml"}, {"english", "en"}, {"tamil", "ta"},   {"telugu", "te"},
    {"kannada", "kn"},   {"hindi", "hi"},   {"bengali", "bn"},
};

// A meta table without a row is an error, while a null abbreviation or revision is not: the first
// falls back to the id in upper case, the second to 0.
Result<BibleVersion> read_meta(sqlite::Connection& db, std::string id, bool removable) {
  auto st = VL_TRY(db.prepare("SELECT title, abbreviation, language, revision FROM meta LIMIT 1"));
  if (!VL_TRY(st.step())) return fail(sqlite::kNoRows);
  BibleVersion v;
  v.name = VL_TRY(sqlite::text_at(st, 0));
  auto abbr = VL_TRY(sqlite::opt_text_at(st, 1));
  v.lang = language_code(VL_TRY(sqlite::text_at(st, 2)));
  v.revision = VL_TRY(sqlite::opt_int_at(st, 3)).value_or(0);
  // Must come before the next line, which moves the id away.
  v.abbr = abbr ? std::move(*abbr) : text::upper(id);
  v.id = std::move(id);
  v.removable = removable;
  return v;
}

// A file in WAL mode (format bytes 18 and 19 of the header at 2) would make
// even a read-only open create side files, or fail later; a Bible must be a
// plain rollback-journal file.
bool has_rollback_header(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  char header[20];
  // A file shorter than 20 bytes fails this read and so counts as unfit.
  if (!in.read(header, sizeof header)) return false;
  return header[18] == 1 && header[19] == 1;
}

Result<std::int64_t> count_tables(sqlite::Connection& db, std::string_view name) {
  auto st = VL_TRY(db.prepare("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?"));
  st.bind(1, name);
  if (!VL_TRY(st.step())) return 0;
  return st.get_int(0);
}

// The tables are looked up first, so that a file without them gives a plain false and not an SQL
// error from the count. quick_check(1) stops at the first problem and answers the single row "ok"
// when it finds none.
Result<bool> looks_usable(sqlite::Connection& db) {
  for (const char* table : {"books", "verses"})
    if (VL_TRY(count_tables(db, table)) == 0) return false;
  auto verses = VL_TRY(db.query_int("SELECT count(*) FROM verses"));
  auto st = VL_TRY(db.prepare("PRAGMA quick_check(1)"));
  std::string verdict = VL_TRY(st.step()) ? st.get_text(0) : std::string();
  return verses != 0 && verdict == "ok";
}

}  // namespace

Result<sqlite::Connection> open_bible_readonly(const fs::path& path) {
  return sqlite::Connection::open_defensive_readonly(path);
}

std::string language_code(std::string_view language_name) {
  std::string folded = text::lower(language_name);
  for (const auto& entry : kLanguageCodes)
    if (folded == entry.name) return std::string(entry.code);
  return {};
}

std::optional<InstalledBible> read_bible_file(const fs::path& path, bool removable) {
  if (!path.has_stem()) return std::nullopt;
  // Only the last extension is dropped: "abc.sqlite" gives "abc", but a part file
  // "abc.sqlite.part" gives "abc.sqlite". Validation discards that id, and the installed file is
  // read again under its final name.
  std::string id = path.stem().string();
  if (id.empty() || !text::is_utf8(id) || id == "crossrefs") return std::nullopt;
  auto db = open_bible_readonly(path);
  if (!db) return std::nullopt;
  auto version = read_meta(*db, std::move(id), removable);
  if (!version) return std::nullopt;
  return InstalledBible{std::move(*version), std::make_shared<BibleFile>(path, std::move(*db))};
}

Status validate_bible_file(const fs::path& path) {
  // Comes before SQLite touches the file, since opening one in WAL mode could already create side
  // files.
  if (!has_rollback_header(path)) return fail(kNotAValidBible);
  auto bible = read_bible_file(path, true);
  if (!bible) return fail(kNotAValidBible);
  auto db = bible->handle->db.lock();
  if (!db) return fail(kNotAValidBible);
  auto usable = looks_usable((*db)->db());
  if (!usable || !*usable) return fail(kNotAValidBible);
  return {};
}

}  // namespace vl::bible
