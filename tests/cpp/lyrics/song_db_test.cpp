/*
 * Runs open_songs_db against real SQLite files in a temporary folder and checks the file it leaves
 * behind. A test either writes an old library at the seed path, so that opening has to copy it
 * first, or writes it at the library path, so that it is opened in place. The result is then read
 * back through plain SQL and through search_songs, which shows whether the migration to version 3
 * and the full text index agree. Other tests break the seed, the folder or the library, and check
 * the error text and that nothing was created or overwritten.
 */
#include "lyrics/song_db.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "lyrics/song_search.h"
#include "song_fixtures.h"

namespace vl::lyrics {
namespace {

using testing::OldSong;
using testing::query_int;
using testing::query_text;
using testing::read_file;
using testing::write_old_library;
namespace fs = std::filesystem;

class SongDb : public ::testing::Test {
 protected:
  // Neither parent folder exists at first. Tests that write the library themselves must create its
  // folder before opening a connection there.
  fs::path lib() const { return tmp_ / "app" / "songs.db"; }
  fs::path seed() const { return tmp_ / "data" / "songs.db"; }
  void make_seed(int version, const std::vector<OldSong>& songs) {
    fs::create_directories(seed().parent_path());
    write_old_library(seed(), version, songs);
  }
  // Ids come in the order of the search answer, with no language filter. A failed search is
  // recorded as a test failure and gives an empty list, so the caller's next expectation still
  // runs.
  std::vector<std::int64_t> find(sqlite::Connection& db, const std::string& q) {
    std::vector<std::int64_t> ids;
    auto hits = search_songs(db, q, "");
    EXPECT_TRUE(hits) << hits.error();
    for (const auto& h : hits.value_or(std::vector<SongHit>{})) ids.push_back(h.id);
    return ids;
  }
  vl::testing::TempDir tmp_;
};

TEST_F(SongDb, FirstStartCopiesTheSeedAndMigratesIt) {
  make_seed(0, {{1, "Morning Hymn", "en", "#Verse 1\n[G]Light of the morning\n~ tl word"}});
  fs::create_directories(lib().parent_path());
  {
    // Planted where the copy is staged: opening must get past a stale partial file and leave none
    // behind. The inner block closes the stream, so the text is on disk before the library is
    // opened.
    std::ofstream leftover(tmp_ / "app" / "songs.db.part");
    leftover << "half a copy from an interrupted start";
  }
  auto db = open_songs_db(lib(), seed());
  ASSERT_TRUE(db) << db.error();
  EXPECT_TRUE(fs::exists(lib()));
  EXPECT_FALSE(fs::exists(tmp_ / "app" / "songs.db.part"));
  EXPECT_EQ(query_int(*db, "PRAGMA user_version"), 3);
  EXPECT_EQ(find(*db, "morning"), std::vector<std::int64_t>{1});
  // Case is ignored, and the chord [G] written against the word does not hide it.
  EXPECT_EQ(find(*db, "LIGHT"), std::vector<std::int64_t>{1});
  // The last word may be partly typed: "wo" finds "word" in the line that starts with a tilde.
  EXPECT_EQ(find(*db, "tl wo"), std::vector<std::int64_t>{1});
  // The seed itself stays as it was.
  auto seed_db = sqlite::Connection::open(seed()).value();
  // Still 0 while the library reads 3, so the migration ran on the copy.
  EXPECT_EQ(query_int(seed_db, "PRAGMA user_version"), 0);
}

TEST_F(SongDb, CreatesMissingFolders) {
  make_seed(3, {});
  // Two levels are missing here, so creating just the last folder would not be enough.
  auto deep = tmp_ / "a" / "b" / "songs.db";
  auto db = open_songs_db(deep, seed());
  ASSERT_TRUE(db) << db.error();
  EXPECT_TRUE(fs::exists(deep));
}

TEST_F(SongDb, MissingSeedLeavesNoLibrary) {
  auto db = open_songs_db(lib(), seed());
  ASSERT_FALSE(db);
  // No seed was made in this test, so the copy has no source. The system's text follows the
  // library's own prefix.
  EXPECT_EQ(db.error(), "Could not create your song library: No such file or directory (os error 2)");
  EXPECT_FALSE(fs::exists(lib()));
  EXPECT_FALSE(fs::exists(tmp_ / "app" / "songs.db.part"));
}

TEST_F(SongDb, AFolderThatCannotBeCreatedGivesTheSystemText) {
  make_seed(3, {});
  { std::ofstream(tmp_ / "file") << "x"; }
  // A regular file stands where a folder is needed, which the system reports as error 20 and not
  // as absence.
  auto db = open_songs_db(tmp_ / "file" / "sub" / "songs.db", seed());
  ASSERT_FALSE(db);
  EXPECT_NE(db.error().message.find("(os error 20)"), std::string::npos) << db.error();
}

TEST_F(SongDb, AnUnreadableLibraryIsNeverReplaced) {
  make_seed(3, {});
  fs::create_directories(lib().parent_path());
  // These bytes lack the SQLite header, so the file opens but is refused when first read.
  const std::string garbage(4096, 'x');
  { std::ofstream(lib(), std::ios::binary) << garbage; }
  auto db = open_songs_db(lib(), seed());
  ASSERT_FALSE(db);
  EXPECT_EQ(db.error(), "file is not a database");
  // A usable seed is at hand, so identical bytes prove that it was not copied over the user's
  // file.
  EXPECT_EQ(read_file(lib()), garbage);

  // A path whose metadata cannot be read for another reason than absence stops the
  // start without a copy.
  auto blocked = tmp_ / "file";
  { std::ofstream(blocked) << "x"; }
  auto db2 = open_songs_db(blocked / "songs.db", seed());
  ASSERT_FALSE(db2);
  EXPECT_EQ(db2.error(), "Could not read your song library: Not a directory (os error 20)");
  EXPECT_EQ(read_file(blocked), "x");
}

TEST_F(SongDb, WithoutBookNumbersTheLibraryCannotOpen) {
  fs::create_directories(lib().parent_path());
  {
    auto raw = sqlite::Connection::open(lib()).value();
    // No version is set, so the file counts as version 0, and it has the songs table but no
    // book_numbers.
    ASSERT_TRUE(raw.exec("CREATE TABLE songs (id INTEGER PRIMARY KEY, title TEXT, lang TEXT, body TEXT)"));
  }
  auto db = open_songs_db(lib(), seed());
  ASSERT_FALSE(db);
  EXPECT_EQ(db.error(), "no such table: main.book_numbers");
}

TEST_F(SongDb, CurrentVersionIsLeftAlone) {
  fs::create_directories(lib().parent_path());
  write_old_library(lib(), 3, {{1, "T", "EN_us", "b"}});  // no index, no triggers, bad lang
  auto db = open_songs_db(lib(), seed());
  ASSERT_TRUE(db) << db.error();
  // The fixture creates no songs_fts, so a count of 0 shows that the migration steps were skipped
  // for version 3.
  EXPECT_EQ(query_int(*db, "SELECT count(*) FROM sqlite_master WHERE name='songs_fts'"), 0);
  EXPECT_EQ(query_text(*db, "SELECT lang FROM songs"), "EN_us");
  // The fixture does not create this either, so opening adds it even when the version is current.
  EXPECT_EQ(query_int(*db, "SELECT count(*) FROM sqlite_master WHERE name='book_numbers_song'"), 1);
  EXPECT_EQ(query_int(*db, "PRAGMA foreign_keys"), 0);  // not switched for a current library
}

TEST_F(SongDb, VersionZeroBringsTextToNfcWritingOnlyChangedRows) {
  fs::create_directories(lib().parent_path());
  // An old index and update trigger: the trigger still fires for the NFC pass.
  write_old_library(lib(), 0,
                    {{1, "Cafe\u0301", "en", "a\u0301"}, {2, "Plain", "en", "plain body"}}, false,
                    "CREATE TABLE written (id INTEGER);"
                    "CREATE TRIGGER songs_au AFTER UPDATE ON songs BEGIN INSERT INTO written VALUES (old.id); END;");
  auto db = open_songs_db(lib(), seed());
  ASSERT_TRUE(db) << db.error();
  EXPECT_EQ(query_text(*db, "SELECT title FROM songs WHERE id=1"), "Caf\u00e9");
  // The letter a followed by U+0301 becomes the single character U+00E1, so body is normalized as
  // well as title.
  EXPECT_EQ(query_text(*db, "SELECT body FROM songs WHERE id=1"), "\u00e1");
  // Row 1 changes in both title and body yet is logged once, so both columns go in one UPDATE. Row
  // 2 is already NFC and is not written. Any further UPDATE while this trigger is in place would
  // raise the count.
  EXPECT_EQ(query_int(*db, "SELECT count(*) FROM written"), 1);
  EXPECT_EQ(query_int(*db, "PRAGMA foreign_keys"), 1);  // switched on again after the migration
  EXPECT_EQ(query_int(*db, "SELECT id FROM written"), 1);
  // The query is typed in decomposed form while the stored title is now composed, and they still
  // match.
  EXPECT_EQ(find(*db, "cafe\u0301"), std::vector<std::int64_t>{1});
}

TEST_F(SongDb, VersionOneIsRebuiltAndBadLanguagesRepaired) {
  fs::create_directories(lib().parent_path());
  write_old_library(lib(), 1,
                    {{1, "A", "e", "x"},
                     {2, "B", "toolonglang", "x"},
                     {3, "C", " TA ", "x"},
                     {4, "D", std::nullopt, "x"},
                     {5, "E", "pt_BR", "x"},
                     {6, "F", "ml", "x"}});
  auto db = open_songs_db(lib(), seed());
  ASSERT_TRUE(db) << db.error();
  auto st = db->prepare("SELECT lang FROM songs ORDER BY id").value();
  std::vector<std::string> got;
  while (st.step().value()) got.push_back(st.get_text(0));
  // "e" has 1 character and "toolonglang" 11, both outside 2 to 8, so they become ml, as does
  // NULL. " TA " is trimmed and lowercased to ta. "pt_BR" has 5 characters and still becomes ml,
  // so length alone does not decide.
  EXPECT_EQ(got, (std::vector<std::string>{"ml", "ml", "ta", "ml", "ml", "ml"}));
  // The rebuilt table checks the length of lang and keeps ids and old columns.
  EXPECT_FALSE(db->exec("UPDATE songs SET lang='x' WHERE id=1"));
  // The fixture stores 'v' in each row, so any other value means the rebuild lost the column.
  EXPECT_EQ(query_text(*db, "SELECT video_url FROM songs WHERE id=3"), "v");
  EXPECT_NE(query_text(*db, "SELECT sql FROM sqlite_master WHERE name='songs'").find("AUTOINCREMENT"),
            std::string::npos);
}

TEST_F(SongDb, VersionTwoWithAutoincrementIsNotRebuilt) {
  fs::create_directories(lib().parent_path());
  // Leaves two things the migration must replace: outdated search_text, and a songs_fts that is an
  // ordinary table with one column.
  write_old_library(lib(), 2, {{7, "Old", "en", "#Chorus\nnew words here"}}, true,
                    "UPDATE songs SET search_text='stale';"
                    "CREATE TABLE songs_fts (x);");
  // Give the table a marker column and AUTOINCREMENT so a rebuild would show.
  {
    // Works on the file after the fixture has closed it. Swapping the table does not touch
    // user_version, which stays 2.
    auto raw = sqlite::Connection::open(lib()).value();
    ASSERT_TRUE(raw.exec(
        "CREATE TABLE s2 (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL, lang TEXT NOT NULL, body TEXT NOT "
        "NULL, author TEXT, video_url TEXT, notes TEXT, key TEXT, updated_at TEXT, search_text TEXT, marker TEXT);"
        "INSERT INTO s2 (id, title, lang, body, search_text, marker) SELECT id, title, lang, body, search_text, 'm' "
        "FROM songs; DROP TABLE songs; ALTER TABLE s2 RENAME TO songs;"));
  }
  auto db = open_songs_db(lib(), seed());
  ASSERT_TRUE(db) << db.error();
  EXPECT_EQ(query_text(*db, "SELECT marker FROM songs"), "m");
  // Computed afresh from body: the "#Chorus" heading is dropped and 'stale' is gone.
  EXPECT_EQ(query_text(*db, "SELECT search_text FROM songs"), "new words here");
  EXPECT_EQ(find(*db, "words"), std::vector<std::int64_t>{7});
  EXPECT_TRUE(find(*db, "stale").empty());
}

TEST_F(SongDb, VersionTwoWithoutAutoincrementGetsIt) {
  fs::create_directories(lib().parent_path());
  write_old_library(lib(), 2, {{1, "One", "en", "a"}, {2, "Two", "en", "b"}}, true);
  auto db = open_songs_db(lib(), seed());
  ASSERT_TRUE(db) << db.error();
  EXPECT_EQ(query_int(*db, "SELECT count(*) FROM songs"), 2);
  ASSERT_TRUE(db->exec("DELETE FROM songs WHERE id=2"));
  ASSERT_TRUE(db->exec("INSERT INTO songs (title, lang, body) VALUES ('Three', 'en', 'c')"));
  // With a plain INTEGER PRIMARY KEY the highest id left is 1, so the new song would get 2 again.
  // AUTOINCREMENT remembers that 2 was used and gives 3.
  EXPECT_EQ(db->last_insert_rowid(), 3);
}

TEST_F(SongDb, AFailedMigrationChangesNothing) {
  fs::create_directories(lib().parent_path());
  // Row 1 needs its title normalized, while row 2 has a NULL body that makes the migration fail.
  write_old_library(lib(), 0, {{1, "Cafe\u0301", "en", "x"}, {2, "No body", "en", std::nullopt}});
  const std::string before = read_file(lib());
  auto db = open_songs_db(lib(), seed());
  ASSERT_FALSE(db);
  EXPECT_NE(db.error().message.find("Null"), std::string::npos) << db.error();
  // Opened directly, because open_songs_db would try the migration again.
  auto raw = sqlite::Connection::open(lib()).value();
  EXPECT_EQ(query_int(raw, "PRAGMA user_version"), 0);
  // Still decomposed, so no normalized title was kept from the failed run.
  EXPECT_EQ(query_text(raw, "SELECT title FROM songs WHERE id=1"), "Cafe\u0301");
  EXPECT_EQ(query_int(raw, "SELECT count(*) FROM sqlite_master WHERE name='songs_fts'"), 0);
}

TEST_F(SongDb, TriggersKeepTheIndexInStep) {
  make_seed(1, {{1, "First", "en", "alpha words"}});
  auto db = open_songs_db(lib(), seed()).value();
  // Body and search_text differ on purpose: 'beta' is found and 'raw' is not, so search_text wins
  // when it is set.
  ASSERT_TRUE(db.exec("INSERT INTO songs (title, lang, body, search_text) VALUES ('Second', 'en', 'raw', 'beta')"));
  EXPECT_EQ(find(db, "beta"), std::vector<std::int64_t>{2});
  EXPECT_TRUE(find(db, "raw").empty());
  ASSERT_TRUE(db.exec("INSERT INTO songs (title, lang, body) VALUES ('Third', 'en', 'gamma body')"));
  EXPECT_EQ(find(db, "gamma"), std::vector<std::int64_t>{3});  // NULL search_text: the body is indexed
  ASSERT_TRUE(db.exec("UPDATE songs SET search_text='delta' WHERE id=1"));
  // An update must take the old words out of the index as well as add the new ones.
  EXPECT_TRUE(find(db, "alpha").empty());
  EXPECT_EQ(find(db, "delta"), std::vector<std::int64_t>{1});
  ASSERT_TRUE(db.exec("DELETE FROM songs WHERE id=1"));
  EXPECT_TRUE(find(db, "delta").empty());
  EXPECT_TRUE(find(db, "first").empty());
  // This special FTS5 insert stores no row. It checks the index and fails if it is inconsistent.
  ASSERT_TRUE(db.exec("INSERT INTO songs_fts(songs_fts) VALUES('integrity-check')"));
}

TEST_F(SongDb, IndexKeepsIndicWordsWhole) {
  // "പാട്ട്" with its vowel sign and viramas is one word; without the extra word
  // characters the tokenizer would cut it at the marks.
  make_seed(2, {{1, "Song", "ml", "\u0d2a\u0d3e\u0d1f\u0d4d\u0d1f\u0d4d \u0d28\u0d32\u0d4d\u0d32"}});
  auto db = open_songs_db(lib(), seed()).value();
  EXPECT_EQ(find(db, "\u0d2a\u0d3e\u0d1f\u0d4d\u0d1f\u0d4d"), std::vector<std::int64_t>{1});
  EXPECT_EQ(find(db, "\u0d2a\u0d3e"), std::vector<std::int64_t>{1});        // prefix
  // These are the word's last four characters. Had the tokenizer split at the vowel sign, a token
  // would begin here and match.
  EXPECT_TRUE(find(db, "\u0d1f\u0d4d\u0d1f\u0d4d").empty());                // no match inside the word
}

}  // namespace
}  // namespace vl::lyrics
