/*
 * Checks how the media library is kept in SQLite and read back, with a new in-memory database for
 * each fixture test. ensure_media_table has to run first: it creates the table, or rebuilds an
 * older one with its rows kept, and must change nothing on a table that is already current. After
 * that, rows come back singly through get_media, as a list through read_media_rows, or directly as
 * JSON text through media_rows_json_text. The tests hold these readers to the same values and
 * error texts, so a change to one usually has to be matched in the others.
 */
#include <gtest/gtest.h>

#include "core/json_text.h"
#include "media/media.h"
#include "media/media_table.h"

namespace vl::media {
namespace {

namespace fs = std::filesystem;

// The table as releases before audio support created it.
constexpr const char* kImageVideoTable =
    "CREATE TABLE media (id INTEGER PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('image', 'video')), "
    "name TEXT NOT NULL, file TEXT, thumb TEXT, bytes INTEGER NOT NULL DEFAULT 0, last_used TEXT, "
    "created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP);";

class MediaTable : public ::testing::Test {
 protected:
  void SetUp() override { db_ = sqlite::Connection::open(":memory:").value(); }
  // SQLite raises this number whenever the schema changes, so two equal readings prove that no
  // table was created, dropped or renamed in between.
  std::int64_t schema_version() { return db_.query_int("PRAGMA schema_version").value(); }
  std::string table_sql() {
    // sqlite_master keeps the text of the CREATE statement, which is where the kind check and
    // AUTOINCREMENT can be seen. Without a media table the result is an empty string.
    auto st = db_.prepare("SELECT sql FROM sqlite_master WHERE name='media'").value();
    return st.step().value() ? st.get_text(0) : "";
  }
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    auto st = db_.prepare("SELECT id, kind, name, file, thumb, bytes, last_used, created_at FROM media ORDER BY id")
                  .value();
    while (st.step().value()) {
      std::string row;
      // A null is written as the word NULL, so a column that turned from null into an empty string
      // during a rebuild would show up as a difference. The 8 matches the number of columns
      // selected above.
      for (int c = 0; c < 8; ++c) row += (st.is_null(c) ? "NULL" : st.get_text(c)) + "|";
      out.push_back(row);
    }
    return out;
  }
  sqlite::Connection db_;
};

TEST_F(MediaTable, AFreshStoreGetsTheEightColumnsAndASecondStartChangesNothing) {
  ASSERT_TRUE(ensure_media_table(db_));
  std::vector<std::string> columns;
  auto st = db_.prepare("SELECT name FROM pragma_table_info('media')").value();
  while (st.step().value()) columns.push_back(st.get_text(0));
  EXPECT_EQ(columns,
            (std::vector<std::string>{"id", "kind", "name", "file", "thumb", "bytes", "last_used", "created_at"}));
  EXPECT_NE(table_sql().find("'audio'"), std::string::npos);
  auto version = schema_version();
  ASSERT_TRUE(ensure_media_table(db_));
  EXPECT_EQ(schema_version(), version);
  // The insert goes straight to SQLite, so it is the table's own constraint that refuses the kind.
  EXPECT_FALSE(db_.exec("INSERT INTO media (kind, name) VALUES ('font', 'x')")) << "the kind check holds";
}

TEST_F(MediaTable, AnOlderTableIsRebuiltOnceWithEveryRowAndId) {
  ASSERT_TRUE(db_.exec(kImageVideoTable));
  // The ids 4 and 9 leave gaps, so a copy that numbered the rows afresh would be noticed, and the
  // second row carries nulls in each column that allows them.
  ASSERT_TRUE(db_.exec(
      "INSERT INTO media VALUES (4, 'image', 'Cross', '4.png', '4-thumb.jpg', 1200, '2024-01-02 03:04:05.678', "
      "'2023-12-01 10:00:00'), (9, 'video', 'Intro', NULL, NULL, 0, NULL, '2023-12-02 11:00:00');"));
  auto before = rows();
  ASSERT_TRUE(ensure_media_table(db_));
  EXPECT_EQ(rows(), before);
  // This row takes id 10, one above the highest copied id; the deletion further down relies on
  // that.
  EXPECT_TRUE(db_.exec("INSERT INTO media (kind, name) VALUES ('audio', 'Bells')"));
  auto version = schema_version();
  ASSERT_TRUE(ensure_media_table(db_));
  EXPECT_EQ(schema_version(), version) << "rebuilt only once";

  // The id of a deleted last file is never given to a new one.
  ASSERT_TRUE(db_.exec("DELETE FROM media WHERE id=10"));
  // A plain INTEGER PRIMARY KEY would take the highest remaining id plus one, 9 + 1 = 10, and hand
  // out the deleted id again. AUTOINCREMENT remembers that 10 was used, so the new row gets 11.
  ASSERT_TRUE(db_.exec("INSERT INTO media (kind, name) VALUES ('image', 'New')"));
  EXPECT_EQ(db_.last_insert_rowid(), 11);
}

TEST_F(MediaTable, ATableWithAudioButReusableIdsIsRebuiltToo) {
  std::string sql = kImageVideoTable;
  // The 8 is the length of 'video') with its quotes and bracket. The result accepts audio but
  // still lacks AUTOINCREMENT, so looking for the audio kind alone is not enough to decide whether
  // a table is current.
  sql.replace(sql.find("'video')"), 8, "'video', 'audio')");
  ASSERT_TRUE(db_.exec(sql));
  ASSERT_TRUE(db_.exec("INSERT INTO media (id, kind, name) VALUES (3, 'audio', 'Bells')"));
  ASSERT_TRUE(ensure_media_table(db_));
  EXPECT_NE(table_sql().find("AUTOINCREMENT"), std::string::npos);
  EXPECT_EQ(rows().size(), 1u);
}

TEST_F(MediaTable, AFailedRebuildLeavesTheOldTableAsItWas) {
  // This table lacks thumb and the columns after it, so copying its rows into the new layout fails
  // partway through the rebuild.
  ASSERT_TRUE(db_.exec("CREATE TABLE media (id INTEGER PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('image')), "
                       "name TEXT NOT NULL, file TEXT);"
                       "INSERT INTO media VALUES (1, 'image', 'Old', '1.png');"));
  std::string sql = table_sql();
  auto r = ensure_media_table(db_);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message.find("no such column"), std::string::npos) << r.error();
  // The rebuild must be all or nothing: same definition, same row, and no half-made media_new left
  // over to get in the way of the next start.
  EXPECT_EQ(table_sql(), sql);
  EXPECT_EQ(db_.query_int("SELECT count(*) FROM media").value(), 1);
  EXPECT_EQ(db_.query_int("SELECT count(*) FROM sqlite_master WHERE name='media_new'").value(), 0);
}

TEST(MediaRecord, OnlyABareStoredNameCountsAsAFile) {
  struct Case {
    std::string stored;
    bool file;
  };
  // A stored name must be a single path component. Leading dots are fine as long as the name is
  // not exactly "." or "..", and both kinds of slash are refused. The last case needs its length
  // of 11 spelled out, since the string would otherwise end at the NUL and become the acceptable
  // 12.mp4.
  const Case cases[] = {
      {"12.mp4", true},         {"..hidden.png", true}, {".import-1-0.tmp", true}, {"", false},
      {".", false},             {"..", false},          {"../12.mp4", false},      {"/etc/passwd", false},
      {"sub/12.mp4", false},    {"sub\\12.mp4", false}, {std::string("12.mp4\0.png", 11), false},
  };
  for (const auto& c : cases) {
    auto path = media_file_path(c.stored, "/data/media");
    EXPECT_EQ(path.has_value(), c.file) << c.stored;
    if (c.file) {
      EXPECT_EQ(*path, "/data/media/" + c.stored);
    }
  }
  EXPECT_FALSE(media_file_path(std::nullopt, "/data/media"));
  EXPECT_EQ(media_file_path("1.png", fs::path("/data/m\xff")), "/data/m\xef\xbf\xbd/1.png")
      << "a folder that is not UTF-8 is shown with replacement characters";
}

class MediaRows : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = sqlite::Connection::open(":memory:").value();
    ASSERT_TRUE(ensure_media_table(db_));
    // Row 12 has a file and a thumbnail, row 13 has neither, and row 14 stores a path where a bare
    // name belongs. Later tests address these rows by id and by position.
    ASSERT_TRUE(db_.exec("INSERT INTO media (id, kind, name, file, thumb, bytes) "
                         "VALUES (12, 'video', 'Intro', '12.mp4', '12-thumb.jpg', 2048);"
                         "INSERT INTO media (id, kind, name, file, bytes, last_used) "
                         "VALUES (13, 'audio', 'Bells', NULL, 5, '2024-05-01 09:00:00.000');"
                         "INSERT INTO media (id, kind, name, file, bytes) VALUES (14, 'image', 'Bad', '../x', 1);"));
  }
  sqlite::Connection db_;
};

TEST_F(MediaRows, RowsMapToRecordsAndTheirJsonForm) {
  auto video = get_media(db_, "/p/media", 12);
  ASSERT_TRUE(video) << video.error();
  EXPECT_EQ(video->path, "/p/media/12.mp4");
  EXPECT_EQ(video->thumb, "/p/media/12-thumb.jpg");
  // The comparison is on text, so the order of the keys counts too. A missing file becomes an
  // empty path, whereas a missing thumbnail or last use becomes null.
  EXPECT_EQ(serialize_media(*video).dump(),
            R"({"id":12,"kind":"video","name":"Intro","bytes":2048,"path":"/p/media/12.mp4",)"
            R"("thumb":"/p/media/12-thumb.jpg","last_used":null})");
  auto audio = get_media(db_, "/p/media", 13).value();
  EXPECT_EQ(serialize_media(audio).dump(),
            R"({"id":13,"kind":"audio","name":"Bells","bytes":5,"path":"","thumb":null,)"
            R"("last_used":"2024-05-01 09:00:00.000"})");
  EXPECT_EQ(get_media(db_, "/p/media", 14).value().path, "") << "a stored path is no file";

  auto missing = get_media(db_, "/p/media", 99);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), sqlite::kNoRows);
}

TEST_F(MediaRows, TheListingEndsAtTheFirstRowThatCannotBeRead) {
  auto st = db_.prepare("SELECT " + std::string(kMediaColumns) + " FROM media ORDER BY id").value();
  auto all = read_media_rows(st, "/p/media");
  ASSERT_TRUE(all) << all.error();
  EXPECT_EQ(all->size(), 3u);

  // A blob stays a blob even in a TEXT column, so the name can no longer be read as text. Row 12
  // still reads well, but the whole listing becomes an error instead of a shortened list. Index 2
  // in the message counts from zero: id, kind, name.
  ASSERT_TRUE(db_.exec("UPDATE media SET name=X'00FF' WHERE id=13"));
  auto again = db_.prepare("SELECT " + std::string(kMediaColumns) + " FROM media ORDER BY id").value();
  auto broken = read_media_rows(again, "/p/media");
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error(), "Invalid column type Blob at index: 2, expected text");
  EXPECT_EQ(get_media(db_, "/p/media", 13).error(), broken.error().message);
}

// The listing's text is the one the records' JSON form gives, for every kind of
// value a row can hold, and it fails where the records fail.
TEST_F(MediaRows, TheListingsTextIsTheTextOfTheRecords) {
  // Row 15 needs JSON escapes for a quote, a backslash, a tab and a control character, and holds
  // letters outside ASCII. Row 16 has a name with the byte FF, which is never valid UTF-8, a
  // thumbnail that is a path, a negative size, and a last use that is empty but not null.
  ASSERT_TRUE(db_.exec("INSERT INTO media (id, kind, name, file, thumb, bytes, last_used) VALUES "
                       "(15, 'image', 'Quote \" back\\slash tab\t' || char(1) || ' é ✝', 'a b.png', NULL, 0, NULL),"
                       "(16, 'image', CAST(X'6E61FF6D65' AS TEXT), '16.png', 'x/../y.jpg', -1, '');"));
  const auto select = [&] { return db_.prepare("SELECT " + std::string(kMediaColumns) + " FROM media ORDER BY id").value(); };
  // The space after \xff ends the escape; without it the following d would be read as another hex
  // digit.
  for (const char* folder : {"/p/media", "/p/m\xff dia"}) {
    auto st = select();
    auto rows = read_media_rows(st, folder);
    ASSERT_TRUE(rows) << rows.error();
    OJson records = OJson::array();
    for (Media& m : *rows) records.push_back(serialize_media(std::move(m)));
    // Reading steps a statement to its end, so the second reader gets one of its own.
    auto again = select();
    EXPECT_EQ(media_rows_json_text(again, folder).value(), json_text(records)) << folder;
  }
  auto none = db_.prepare("SELECT " + std::string(kMediaColumns) + " FROM media WHERE id > 99").value();
  EXPECT_EQ(media_rows_json_text(none, "/p/media").value(), "[]");

  ASSERT_TRUE(db_.exec("UPDATE media SET name=X'00FF' WHERE id=13"));
  auto broken = select();
  EXPECT_EQ(media_rows_json_text(broken, "/p/media").error(), "Invalid column type Blob at index: 2, expected text");
}

// Sizes that older releases left as text or fractions: the library still lists.
TEST_F(MediaRows, ASizeOfAnotherTypeReadsAsAWholeNumber) {
  struct Case {
    const char* stored;
    std::int64_t shown;
  };
  // The expected numbers follow SQLite's conversion to integer: leading digits count, so '1.2 MB'
  // gives 1, text without any gives 0, and 2048.75 loses its fraction. The blob holds the
  // characters 1 and 2 and reads as 12.
  const Case cases[] = {{"'1.2 MB'", 1}, {"'many'", 0}, {"''", 0}, {"2048.75", 2048}, {"X'3132'", 12}};
  for (const auto& c : cases) {
    // The value is pasted in as an SQL literal, which is why the cases carry their own quotes or X
    // prefix. Row 13 is the second by id, hence index 1 below.
    ASSERT_TRUE(db_.exec(std::string("UPDATE media SET bytes=") + c.stored + " WHERE id=13"));
    auto st = db_.prepare("SELECT " + std::string(kMediaColumns) + " FROM media ORDER BY id").value();
    auto all = read_media_rows(st, "/p/media");
    ASSERT_TRUE(all) << c.stored << ": " << all.error();
    ASSERT_EQ(all->size(), 3u) << c.stored;
    EXPECT_EQ((*all)[1].bytes, c.shown) << c.stored;
    EXPECT_EQ(get_media(db_, "/p/media", 13).value().bytes, c.shown) << c.stored;
  }
}

}  // namespace
}  // namespace vl::media
