/*
 * Writes a two-book Bible with write_bible_file and reads it back through a read-only connection,
 * to check the order of the rows, the ids made for the verses and the fields left NULL.
 */
#include "bible-data/bible_file.h"

#include <gtest/gtest.h>

#include "core/sqlite.h"
#include "support/temp_dir.h"

namespace vl::bible_data {
namespace {

TEST(BibleFile, WritesVerseIdsInCanonicalOrderAndKeepsAbsentFieldsNull) {
  testing::TempDir dir;
  auto path = dir / "tiny.sqlite";
  BibleText bible;
  // The two absent fields are the abbreviation and the revision; they have to arrive as NULL and
  // not as an empty string or 0.
  bible.meta = {"Tiny Bible", std::nullopt, "English", std::nullopt};
  bible.books = {{"PSA", "Psalms", std::nullopt, 150}, {"1JN", "1 John", "The First Letter of John", 5}};
  // The first number is a position in the books list above, not a book code: {1, 4, 8} means
  // books[1], 1JN, and becomes the id "1JN.4.8".
  bible.verses = {{0, 150, 6, "Let everything praise."}, {1, 4, 8, "God is love."}, {1, 4, 16, "¶ We know."}};
  ASSERT_TRUE(write_bible_file(path, bible));

  auto db = sqlite::Connection::open_defensive_readonly(path);
  ASSERT_TRUE(db) << db.error();
  auto meta = db->prepare("SELECT title, abbreviation, language, revision FROM meta");
  ASSERT_TRUE(meta && meta->step().value_or(false));
  EXPECT_EQ(meta->get_text(0), "Tiny Bible");
  EXPECT_TRUE(meta->is_null(1));
  EXPECT_EQ(meta->get_text(2), "English");
  EXPECT_TRUE(meta->is_null(3));

  auto books = db->prepare("SELECT usfm, long_name FROM books ORDER BY book_id");
  ASSERT_TRUE(books && books->step().value_or(false));
  EXPECT_EQ(books->get_text(0), "PSA");
  EXPECT_TRUE(books->is_null(1));

  auto verses = db->prepare("SELECT verseid, book, chapter, versetexts FROM verses ORDER BY canon_order");
  ASSERT_TRUE(verses);
  std::vector<std::string> got;
  // The rows come back by canon_order, which has to match the order of the verses vector. The
  // paragraph mark stays in the stored text.
  for (auto row = verses->step(); row.value_or(false); row = verses->step())
    got.push_back(verses->get_text(0) + "|" + verses->get_text(1) + "|" + std::to_string(verses->get_int(2)) + "|" +
                  verses->get_text(3));
  EXPECT_EQ(got, (std::vector<std::string>{"PSA.150.6|PSA|150|Let everything praise.", "1JN.4.8|1JN|4|God is love.",
                                           "1JN.4.16|1JN|4|¶ We know."}));
}

}  // namespace
}  // namespace vl::bible_data
