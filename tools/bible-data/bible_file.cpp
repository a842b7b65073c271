/*
 * Turns a BibleText into one SQLite file. The whole database is built in memory: tables first,
 * then the metadata row, books and verses, then the indexes, inside one transaction. Only after
 * the commit is the image written to the path, so bad data or a failed statement leaves the target
 * untouched.
 */
#include "bible-data/bible_file.h"

#include <fmt/format.h>

#include "bible-data/database_image.h"

namespace vl::bible_data {
namespace {

// The indexes serve the reader's queries: a chapter in canonical order, and
// verses by id.
constexpr const char* kSchema =
    "CREATE TABLE meta (title TEXT NOT NULL, abbreviation TEXT, language TEXT NOT NULL, revision INTEGER);"
    "CREATE TABLE books (book_id INTEGER PRIMARY KEY, usfm TEXT NOT NULL, short_name TEXT NOT NULL, "
    "long_name TEXT, chapters INTEGER NOT NULL);"
    "CREATE TABLE verses (canon_order INTEGER PRIMARY KEY, verseid TEXT NOT NULL, book TEXT NOT NULL, "
    "chapter INTEGER NOT NULL, versetexts TEXT);";
// Created after the rows are in, so the unique indexes act as a final check: two books with one
// code, or two verses with the same id, make the whole write fail.
constexpr const char* kIndexes =
    "CREATE UNIQUE INDEX books_by_usfm ON books (usfm);"
    "CREATE UNIQUE INDEX verses_by_id ON verses (verseid);"
    "CREATE INDEX verses_by_chapter ON verses (book, chapter, canon_order);";

Status insert_books(sqlite::Connection& db, const std::vector<BibleBook>& books) {
  auto insert = VL_TRY(db.prepare("INSERT INTO books (book_id, usfm, short_name, long_name, chapters) VALUES (?, ?, ?, ?, ?)"));
  std::int64_t id = 0;
  for (const auto& b : books) {
    // SQLite refuses new bindings on a statement that has been stepped and not reset, so the reset
    // comes before each bind.
    insert.reset();
    insert.bind_all(++id, b.usfm, b.short_name, b.long_name, b.chapters);
    VL_CHECK(insert.run());
  }
  return {};
}

Status insert_verses(sqlite::Connection& db, const BibleText& bible) {
  auto insert = VL_TRY(db.prepare("INSERT INTO verses (canon_order, verseid, book, chapter, versetexts) VALUES (?, ?, ?, ?, ?)"));
  std::int64_t order = 0;
  for (const auto& v : bible.verses) {
    // Guards the lookup below against an index past the list. The order is not yet advanced here,
    // hence the plus one: a bad first verse is reported as verse 1.
    if (v.book >= bible.books.size()) return fail(fmt::format("verse {} names no book", order + 1));
    const std::string& usfm = bible.books[v.book].usfm;
    insert.reset();
    // Orders count from 1 across the whole Bible, not per book. Book GEN, chapter 1, verse 3 gets
    // the id "GEN.1.3".
    insert.bind_all(++order, fmt::format("{}.{}.{}", usfm, v.chapter, v.verse), usfm, v.chapter, v.text);
    VL_CHECK(insert.run());
  }
  return {};
}

}  // namespace

Status write_bible_file(const std::filesystem::path& path, const BibleText& bible) {
  auto db = VL_TRY(open_database_image());
  VL_CHECK(db.exec(kSchema));
  auto tx = VL_TRY(sqlite::Transaction::begin(db));
  auto meta = VL_TRY(db.prepare("INSERT INTO meta (title, abbreviation, language, revision) VALUES (?, ?, ?, ?)"));
  meta.bind_all(bible.meta.title, bible.meta.abbreviation, bible.meta.language, bible.meta.revision);
  VL_CHECK(meta.run());
  VL_CHECK(insert_books(db, bible.books));
  VL_CHECK(insert_verses(db, bible));
  VL_CHECK(db.exec(kIndexes));
  VL_CHECK(tx.commit());
  return write_database_image(db, path);
}

}  // namespace vl::bible_data
