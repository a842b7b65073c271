// Bible files, cross-reference databases and a shared state holding them,
// built in code for the tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/sqlite.h"
#include "lib/dbs.h"

namespace vl::testing {

// One row of the books table. chapters is stored as given and is not compared with the verses
// added, so a book can claim 21 chapters while only one has text.
struct FixtureBook {
  std::string usfm;
  std::string short_name;
  std::optional<std::string> long_name;
  std::int64_t chapters = 1;
};

// One row of the verses table. The id is independent of book and chapter, and nothing here checks
// that they agree.
struct FixtureVerse {
  std::string id;  // JHN.3.16
  std::string book;
  std::int64_t chapter = 1;
  std::optional<std::string> text;
};

struct FixtureBible {
  std::optional<std::string> title = "Test Bible";
  std::optional<std::string> abbreviation;
  std::optional<std::string> language = "English";
  std::optional<std::int64_t> revision;
  std::vector<FixtureBook> books;
  std::vector<FixtureVerse> verses;  // in canon order

  // Each builder method returns the same object, so calls chain. book("JHN", "John",
  // 21).chapter("JHN", 3, 16) adds one book and the verses JHN.3.1 to JHN.3.16.
  FixtureBible& book(std::string usfm, std::string name, std::int64_t chapters = 3,
                     std::optional<std::string> long_name = std::nullopt) {
    books.push_back({std::move(usfm), std::move(name), std::move(long_name), chapters});
    return *this;
  }
  // Verses 1..n of a chapter, with texts "{prefix} {book} {chapter}:{n}".
  FixtureBible& chapter(const std::string& usfm, std::int64_t chapter, int verses, const std::string& prefix = "") {
    for (int v = 1; v <= verses; ++v) {
      std::string id = usfm + "." + std::to_string(chapter) + "." + std::to_string(v);
      // With the prefix "Old", verse 16 reads "Old JHN 3:16"; without one there is no leading
      // space.
      std::string text = (prefix.empty() ? "" : prefix + " ") + usfm + " " + std::to_string(chapter) + ":" + std::to_string(v);
      this->verses.push_back({id, usfm, chapter, text});
    }
    return *this;
  }
  // Adds a single verse as given, for ids or missing texts that chapter() cannot produce.
  FixtureBible& verse(std::string id, std::string usfm, std::int64_t chapter, std::optional<std::string> text) {
    verses.push_back({std::move(id), std::move(usfm), chapter, std::move(text)});
    return *this;
  }
};

// Tables as the Bible files have them; `extra_sql` runs last (to break things).
inline void write_bible(const std::filesystem::path& path, const FixtureBible& b, const std::string& extra_sql = "") {
  // The path must not already hold a Bible, as CREATE TABLE would fail. A failed ASSERT leaves
  // only this function, and the caller goes on.
  std::filesystem::create_directories(path.parent_path());
  auto db = sqlite::Connection::open(path).value();
  // The closing BEGIN leaves a transaction open, so all rows are written in one commit. Skipping
  // the disk syncs is fine for throwaway files.
  ASSERT_TRUE(db.exec(
      "PRAGMA synchronous=OFF;"
      "CREATE TABLE meta (title, abbreviation, language, revision);"
      "CREATE TABLE books (book_id INTEGER PRIMARY KEY, usfm, short_name, long_name, chapters);"
      "CREATE TABLE verses (verseid, book, chapter, versetexts, canon_order INTEGER);"
      "CREATE INDEX verses_by_chapter ON verses (book, chapter, canon_order);"
      "BEGIN"));
  auto meta = db.prepare("INSERT INTO meta VALUES (?, ?, ?, ?)").value();
  meta.bind_all(b.title, b.abbreviation, b.language, b.revision);
  ASSERT_TRUE(meta.run());
  int n = 0;
  for (const auto& book : b.books) {
    auto st = db.prepare("INSERT INTO books VALUES (?, ?, ?, ?, ?)").value();
    st.bind_all(++n, book.usfm, book.short_name, book.long_name, book.chapters);
    ASSERT_TRUE(st.run());
  }
  n = 0;
  auto st = db.prepare("INSERT INTO verses VALUES (?, ?, ?, ?, ?)").value();
  for (const auto& v : b.verses) {
    // The statement is used for every verse and has to be reset before new values can be bound. n
    // restarts at 0, so canon_order is 1, 2, 3 in the order of the vector.
    st.reset();
    st.bind_all(v.id, v.book, v.chapter, v.text, ++n);
    ASSERT_TRUE(st.run());
  }
  ASSERT_TRUE(db.exec("COMMIT"));
  // Runs after the commit, so it sees the finished tables and can drop or alter them.
  if (!extra_sql.empty()) {
    ASSERT_TRUE(db.exec(extra_sql)) << extra_sql;
  }
}

struct FixtureLink {
  std::string from, to;
  std::int64_t votes;
};

// Without links the table exists but is empty, which is enough for a start that only has to open
// it.
inline void write_crossrefs(const std::filesystem::path& path, const std::vector<FixtureLink>& links = {}) {
  std::filesystem::create_directories(path.parent_path());
  auto db = sqlite::Connection::open(path).value();
  ASSERT_TRUE(db.exec(
      "PRAGMA synchronous=OFF;"
      "CREATE TABLE cross_references (from_reference TEXT, to_reference TEXT, votes INTEGER);"
      "CREATE INDEX cross_references_by_votes ON cross_references (from_reference, votes);"
      "BEGIN"));
  auto st = db.prepare("INSERT INTO cross_references VALUES (?, ?, ?)").value();
  for (const auto& l : links) {
    st.reset();
    st.bind_all(l.from, l.to, l.votes);
    ASSERT_TRUE(st.run());
  }
  ASSERT_TRUE(db.exec("COMMIT"));
}

}  // namespace vl::testing
