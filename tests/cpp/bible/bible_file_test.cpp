/*
 * Checks the two gates for a Bible file: read_bible_file, which yields a version and a handle or
 * nothing, and validate_bible_file, which judges a download and gives an error text. Tests write
 * real SQLite files into a temporary folder and spoil some of them with extra SQL or raw bytes.
 * The tables of SQL defects start from the same good Bible, so a refusal comes from the statements
 * added.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "bible/bible_file.h"
#include "bible_env.h"

namespace fs = std::filesystem;

namespace vl::bible {
namespace {

using testing::english_bible;
using testing::FixtureBible;
using testing::write_bible;

class BibleFile : public ::testing::Test {
 protected:
  // Hands extra_sql on to write_bible, which is how a test spoils or extends an otherwise good
  // file.
  fs::path write(const std::string& name, const FixtureBible& b, const std::string& extra_sql = "") {
    auto path = tmp_ / name;
    write_bible(path, b, extra_sql);
    return path;
  }
  vl::testing::TempDir tmp_;
};

TEST_F(BibleFile, DescriptionComesFromTheMetaRow) {
  FixtureBible b = english_bible("King James");
  b.abbreviation = "KJV";
  b.revision = 7;
  auto bible = read_bible_file(write("kjv.sqlite", b), false);
  ASSERT_TRUE(bible);
  const BibleVersion& v = bible->version;
  EXPECT_EQ(v.id, "kjv");
  EXPECT_EQ(v.name, "King James");
  EXPECT_EQ(v.abbr, "KJV");
  EXPECT_EQ(v.lang, "en");
  EXPECT_EQ(v.revision, 7);
  EXPECT_FALSE(v.removable);
  ASSERT_TRUE(bible->handle);
  EXPECT_EQ(bible->handle->path, tmp_ / "kjv.sqlite");
}

TEST_F(BibleFile, DefaultsForMissingAbbreviationAndRevision) {
  FixtureBible b = english_bible();
  auto v = read_bible_file(write("web_ß.sqlite", b), true)->version;
  EXPECT_EQ(v.abbr, "WEB_SS");  // the id, fully upper-cased
  EXPECT_EQ(v.revision, 0);
  EXPECT_TRUE(v.removable);

  // A stored empty string is a value of its own and is kept; only an absent abbreviation falls
  // back to the id.
  b.abbreviation = "";
  EXPECT_EQ(read_bible_file(write("empty.sqlite", b), true)->version.abbr, "");
}

TEST_F(BibleFile, LanguageCodes) {
  struct Case { const char* language; const char* code; };
  // Case is ignored but nothing is trimmed, and a code such as "ml" is not taken as a name. An
  // unlisted language gives an empty code, not an error.
  for (auto c : {Case{"Malayalam", "ml"}, Case{"MALAYALAM", "ml"}, Case{" Malayalam", ""}, Case{"ml", ""},
                 Case{"english", "en"}, Case{"Tamil", "ta"}, Case{"Telugu", "te"}, Case{"Kannada", "kn"},
                 Case{"Hindi", "hi"}, Case{"Bengali", "bn"}, Case{"German", ""}, Case{"", ""}}) {
    EXPECT_EQ(language_code(c.language), c.code) << c.language;
  }
  FixtureBible b = english_bible();
  b.language = "MALAYALAM";
  EXPECT_EQ(read_bible_file(write("ml.sqlite", b), true)->version.lang, "ml");
}

TEST_F(BibleFile, FilesThatCannotServeAsABibleReadAsNothing) {
  struct Case { const char* what; std::string extra_sql; };
  // SQLite can store a value of another type than the column declares, so the reader has to check
  // the type of what it finds and not rely on the schema.
  const Case cases[] = {
      {"no meta rows", "DELETE FROM meta"},
      {"no meta table", "DROP TABLE meta"},
      {"NULL title", "UPDATE meta SET title=NULL"},
      {"NULL language", "UPDATE meta SET language=NULL"},
      {"title not text", "UPDATE meta SET title=12"},
      {"abbreviation not text", "UPDATE meta SET abbreviation=x'00'"},
      {"revision not integer", "UPDATE meta SET revision='3'"},
      {"revision real", "UPDATE meta SET revision=1.5"},
  };
  int n = 0;
  for (const auto& c : cases) {
    auto path = write("b" + std::to_string(n++) + ".sqlite", english_bible(), c.extra_sql);
    EXPECT_FALSE(read_bible_file(path, true)) << c.what;
  }
  std::ofstream(tmp_ / "page.sqlite") << "<html>not found</html>";
  EXPECT_FALSE(read_bible_file(tmp_ / "page.sqlite", true));
  EXPECT_FALSE(read_bible_file(tmp_ / "missing.sqlite", true));
  // The content is a good Bible in these two cases, so the name alone causes the refusal: one is
  // the name of the cross reference file, the other holds the byte FF, which cannot occur in
  // UTF-8.
  EXPECT_FALSE(read_bible_file(write("crossrefs.sqlite", english_bible()), false));
  EXPECT_FALSE(read_bible_file(write("bad\xFFname.sqlite", english_bible()), true));
}

TEST_F(BibleFile, ReadOnlyOpenIsDefensive) {
  // The view is valid SQL, so the failed prepare on it shows a limit of the connection, and the
  // query on books shows that plain tables still read.
  auto path = write("v.sqlite", english_bible(), "CREATE VIEW book_names AS SELECT short_name FROM books;");
  auto db = open_bible_readonly(path).value();
  EXPECT_FALSE(db.exec("CREATE TABLE x (a)"));
  EXPECT_FALSE(db.prepare("SELECT * FROM book_names"));  // views are off
  EXPECT_TRUE(db.prepare("SELECT * FROM books"));
  // Opening must not create an absent file, as SQLite's default open mode would.
  EXPECT_FALSE(open_bible_readonly(tmp_ / "never-created.sqlite"));
  EXPECT_FALSE(fs::exists(tmp_ / "never-created.sqlite"));
}

TEST_F(BibleFile, ValidationAcceptsAGoodFile) {
  EXPECT_TRUE(validate_bible_file(write("good.sqlite.part", english_bible())));
}

TEST_F(BibleFile, ValidationRefusesEachDefectWithOneMessage) {
  struct Case { const char* what; std::string extra_sql; };
  // A view called books would satisfy a lookup by name alone, so the check has to tell tables from
  // views.
  const Case cases[] = {
      {"no books table", "DROP TABLE books"},
      {"no verses table", "DROP TABLE verses"},
      {"books only as a view", "DROP TABLE books; CREATE VIEW books AS SELECT 1"},
      {"no verses", "DELETE FROM verses"},
      {"no meta row", "DELETE FROM meta"},
  };
  int n = 0;
  for (const auto& c : cases) {
    auto path = write("d" + std::to_string(n++) + ".sqlite.part", english_bible(), c.extra_sql);
    auto r = validate_bible_file(path);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error(), "The downloaded file is not a valid Bible") << c.what;
  }
  std::ofstream(tmp_ / "page.part") << "<!doctype html><title>404</title>";
  EXPECT_EQ(validate_bible_file(tmp_ / "page.part").error(), kNotAValidBible);
  std::ofstream(tmp_ / "empty.part");
  EXPECT_EQ(validate_bible_file(tmp_ / "empty.part").error(), kNotAValidBible);
}

TEST_F(BibleFile, ValidationRefusesADamagedFile) {
  FixtureBible b = english_bible();
  // 400 verses of 200 characters add at least 80,000 bytes, so 8,192 bytes of junk written from
  // the halfway point stay inside the file. The file must pass once before that, to prove that the
  // later refusal comes from the overwrite.
  for (int i = 0; i < 400; ++i) b.verse("JHN.9." + std::to_string(i + 1), "JHN", 9, std::string(200, 'x'));
  auto path = write("damaged.sqlite.part", b);
  ASSERT_TRUE(validate_bible_file(path));
  {
    // Overwrite the middle of the file: the header still reads, the pages do not.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(fs::file_size(path) / 2));
    std::string junk(8192, '\x5A');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  EXPECT_EQ(validate_bible_file(path).error(), kNotAValidBible);
}

TEST_F(BibleFile, ValidationRefusesAWalFileWithoutMakingSideFiles) {
  // SQLite normally makes -wal and -shm files beside a WAL database when it reads one, so the
  // refusal must come without leaving either in the folder.
  auto path = write("wal.sqlite.part", english_bible(), "PRAGMA journal_mode=WAL");
  ASSERT_EQ(validate_bible_file(path).error(), kNotAValidBible);
  EXPECT_FALSE(fs::exists(tmp_ / "wal.sqlite.part-wal"));
  EXPECT_FALSE(fs::exists(tmp_ / "wal.sqlite.part-shm"));
}

}  // namespace
}  // namespace vl::bible
