// The Bibles and cross references that the build puts into the data folder,
// read as the program reads them: read-only, with defensive settings.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>

#include "core/sqlite.h"

namespace vl::bible_data {
namespace {

#ifndef VL_DATA_DIR
// Without the data folder this skipped test is all that gets compiled, so a run shows that the
// data was not checked.
TEST(BundledData, NotBuilt) { GTEST_SKIP() << "built without the bundled data (VL_BUNDLED_DATA off)"; }
#else

namespace fs = std::filesystem;

fs::path data_file(const std::string& name) { return fs::path(VL_DATA_DIR) / name; }

sqlite::Connection open_data_file(const std::string& name) {
  // Opens the file with the settings the program uses, so a file that needs write access would
  // fail here too.
  auto db = sqlite::Connection::open_defensive_readonly(data_file(name));
  EXPECT_TRUE(db) << name << ": " << db.error();
  // A function with a return value cannot use ASSERT, so a failed open is recorded and an empty
  // connection returned. Tests that go on to use the connection for long assert it first.
  return db ? std::move(*db) : sqlite::Connection();
}

// Runs a query and gives each row's columns joined by "|"; NULL reads "NULL".
std::vector<std::string> rows(sqlite::Connection& db, const std::string& sql, const std::string& param = "") {
  std::vector<std::string> out;
  auto q = db.prepare(sql);
  EXPECT_TRUE(q) << sql << ": " << q.error();
  if (!q) return out;
  // An empty parameter means that the query has no placeholder, so nothing is bound.
  if (!param.empty()) q->bind(1, param);
  for (auto row = q->step(); row.value_or(false); row = q->step()) {
    std::string line;
    for (int c = 0; c < q->column_count(); ++c)
      line += (c ? "|" : "") + (q->is_null(c) ? std::string("NULL") : q->get_text(c));
    out.push_back(line);
  }
  return out;
}

// Gives SQLite's plan as text, one step a line. The query is not run; callers look for words such
// as "SCAN" or "TEMP B-TREE", which tell how it would be carried out.
std::string query_plan(sqlite::Connection& db, const std::string& sql) {
  std::string plan;
  for (const auto& r : rows(db, "EXPLAIN QUERY PLAN " + sql)) plan += r + "\n";
  return plan;
}

// A file the reader refuses to open read-only in WAL mode: header bytes 18 and 19 are 1.
bool has_rollback_journal_header(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  char header[20] = {};
  // Twenty bytes are just enough to reach offsets 18 and 19. A shorter or absent file puts the
  // stream into a failed state, and the check below then gives false.
  in.read(header, sizeof header);
  // In SQLite's header these bytes are the write and read format versions: 1 means a rollback
  // journal, 2 means WAL.
  return in && header[18] == 1 && header[19] == 1;
}

struct Bundled {
  const char* id;
  std::size_t min_books;
  // Makes GoogleTest print the id as the parameter's value; otherwise it would dump the bytes of
  // the struct.
  friend void PrintTo(const Bundled& b, std::ostream* os) { *os << b.id; }
};

// Runs the same checks once for each entry of the instantiation below.
class BundledBible : public ::testing::TestWithParam<Bundled> {};

// Walks the file in three steps: the meta row, then the books, whose order and chapter counts are
// kept, then the verses, which are checked against both. The query plans at the end show that the
// reader's usual queries are served by an index.
TEST_P(BundledBible, HasTheShapeTheReaderExpects) {
  const std::string file = std::string(GetParam().id) + ".sqlite";
  ASSERT_TRUE(has_rollback_journal_header(data_file(file)));
  auto db = open_data_file(file);
  ASSERT_TRUE(db);

  auto meta = db.prepare("SELECT title, abbreviation, language, revision FROM meta LIMIT 1");
  ASSERT_TRUE(meta && meta->step().value_or(false));
  // The stored types are checked through the raw handle because get_text would turn a number into
  // text and hide a wrong type.
  int types[] = {SQLITE_TEXT, SQLITE_TEXT, SQLITE_TEXT, SQLITE_INTEGER};
  for (int c = 0; c < 4; ++c) EXPECT_EQ(sqlite3_column_type(meta->handle(), c), types[c]) << "meta column " << c;
  EXPECT_EQ(meta->get_text(2), "English");

  std::map<std::string, std::int64_t> chapters;  // book code: chapter count
  std::vector<std::string> order;
  auto books = db.prepare("SELECT usfm, short_name, long_name, chapters FROM books ORDER BY book_id");
  ASSERT_TRUE(books);
  for (auto row = books->step(); row.value_or(false); row = books->step()) {
    // The types are read before the values: after SQLite has converted a column, its reported type
    // is undefined.
    EXPECT_EQ(sqlite3_column_type(books->handle(), 0), SQLITE_TEXT);
    EXPECT_EQ(sqlite3_column_type(books->handle(), 1), SQLITE_TEXT);
    // The long name may be NULL, so this rules out a number without insisting on text.
    EXPECT_NE(sqlite3_column_type(books->handle(), 2), SQLITE_INTEGER);
    EXPECT_EQ(sqlite3_column_type(books->handle(), 3), SQLITE_INTEGER);
    std::string usfm = books->get_text(0);
    EXPECT_EQ(usfm.size(), 3u) << usfm;
    EXPECT_FALSE(books->get_text(1).empty()) << usfm;
    // emplace does not overwrite, and its second value is false when the code is already there,
    // which exposes a duplicate.
    EXPECT_TRUE(chapters.emplace(usfm, books->get_int(3)).second) << usfm << " listed twice";
    order.push_back(usfm);
  }
  // Has to stop the test on failure, since front() and back() below need a list that is not empty.
  ASSERT_GE(order.size(), GetParam().min_books);
  EXPECT_EQ(order.front(), "GEN");
  EXPECT_EQ(order.back(), "REV");

  // Verses in canonical order: books in book order, chapters and verses ascending,
  // each id made of its book, chapter and verse, every text plain and present.
  std::map<std::string, std::int64_t> last_chapter;
  // book_pos is the position in "order" of the book being read. It moves forward only, and that is
  // how a book out of place is found.
  std::size_t book_pos = 0, count = 0;
  std::int64_t prev_chapter = 0, prev_verse = 0;
  auto verses = db.prepare("SELECT verseid, book, chapter, versetexts FROM verses ORDER BY canon_order");
  ASSERT_TRUE(verses);
  for (auto row = verses->step(); row.value_or(false); row = verses->step(), ++count) {
    std::string id = verses->get_text(0), book = verses->get_text(1), text = verses->get_text(3);
    std::int64_t chapter = verses->get_int(2);
    // The table has no verse column, so the number comes from the id: "JHN.3.16" gives 16.
    // Building the id again from its parts then also rejects forms such as "JHN.3.016".
    std::int64_t verse = std::stoll(id.substr(id.rfind('.') + 1));
    ASSERT_EQ(id, book + "." + std::to_string(chapter) + "." + std::to_string(verse));
    if (order[book_pos] != book) {
      while (book_pos < order.size() && order[book_pos] != book) ++book_pos;
      // A book that belongs before the current one is not found ahead, so the search runs to the
      // end of the list and fails here. Stopping also keeps order[book_pos] in range for the next
      // row.
      ASSERT_LT(book_pos, order.size()) << id << " out of book order";
      // Each book starts again at chapter 1, so the previous numbers must not carry over.
      prev_chapter = prev_verse = 0;
    }
    // Numbers have to rise but may leave gaps, since a version can lack a verse: 3:18 may follow
    // 3:16, and 4:1 may follow 3:36, but a repeated 3:16 fails.
    ASSERT_TRUE(chapter > prev_chapter || (chapter == prev_chapter && verse > prev_verse)) << id;
    prev_chapter = chapter;
    prev_verse = verse;
    EXPECT_FALSE(text.empty()) << id;
    EXPECT_EQ(text.find_first_of("<>"), std::string::npos) << id << ": " << text;
    last_chapter[book] = chapter;
  }
  // Comparing the whole maps also catches a book that is listed but has no verses, which the walk
  // above steps over.
  EXPECT_EQ(last_chapter, chapters) << "every book has verses up to its last chapter";
  EXPECT_GT(count, 31000u);

  std::string plan = query_plan(db, "SELECT verseid, COALESCE(versetexts, '') FROM verses WHERE book='JHN' AND chapter=3 ORDER BY canon_order");
  // A temporary B-tree would mean that SQLite sorts the chapter's verses on each read; without one
  // they come out of the index in order.
  EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
  plan = query_plan(db, "SELECT verseid FROM verses WHERE verseid IN ('JHN.3.16', 'ROM.5.8')");
  // "SCAN" would mean reading through the table to find two ids, where a lookup by verseid should
  // be enough.
  EXPECT_EQ(plan.find("SCAN"), std::string::npos) << plan;
}

// The last argument names the test instances. GoogleTest allows letters, digits and underscores
// there, so an id with a hyphen would not do.
INSTANTIATE_TEST_SUITE_P(DataFolder, BundledBible, ::testing::Values(Bundled{"kjv", 66}, Bundled{"web", 66}),
                         [](const auto& info) { return std::string(info.param.id); });

TEST(BundledBibles, KnownVersesBooksAndGaps) {
  struct Case {
    const char* file;
    const char* sql;
    const char* param;
    // One string for each expected row, with the columns joined as rows() joins them, so
    // "Hosea|NULL" is a short name and a NULL long name.
    std::vector<std::string> want;
  } cases[] = {
      {"kjv", "SELECT versetexts FROM verses WHERE verseid=?", "GEN.1.1",
       {"In the beginning God created the heaven and the earth."}},
      // A psalm's title is a heading before the verse, not its text.
      {"kjv", "SELECT versetexts FROM verses WHERE verseid=?", "PSA.3.1",
       {"LORD, how are they increased that trouble me! many are they that rise up against me."}},
      // A note stood where the space between two words belongs.
      {"web", "SELECT versetexts FROM verses WHERE verseid=?", "GEN.1.1",
       {"In the beginning, God created the heavens and the earth."}},
      {"web", "SELECT versetexts FROM verses WHERE verseid=?", "JHN.3.16",
       {"For God so loved the world, that he gave his only born Son, that whoever believes in him should not perish, "
        "but have eternal life."}},
      // Verses this version leaves empty, and the second verse of a linked pair, are absent.
      {"web", "SELECT verseid FROM verses WHERE verseid IN ('LUK.17.35', 'LUK.17.36', '4MA.8.28', '4MA.8.29') ORDER BY canon_order",
       "", {"4MA.8.28", "LUK.17.35"}},
      {"kjv", "SELECT short_name, long_name, chapters FROM books WHERE usfm=?", "1JN",
       {"1 John|THE FIRST EPISTLE GENERAL OF JOHN|5"}},
      {"web", "SELECT short_name, long_name, chapters FROM books WHERE usfm=?", "SNG",
       {"Song of Solomon|The Song of Solomon|8"}},
      // The module carries no header of its own for Hosea: the library's name stands in.
      {"web", "SELECT short_name, long_name FROM books WHERE usfm=?", "HOS", {"Hosea|NULL"}},
      {"web", "SELECT title, abbreviation FROM meta", "", {"World English Bible with Deuterocanon|WEB"}},
      {"kjv", "SELECT title, abbreviation, revision FROM meta", "", {"King James Version|KJV|20221221"}},
  };
  for (const auto& c : cases) {
    auto db = open_data_file(std::string(c.file) + ".sqlite");
    // Comparing the whole vector checks the number of rows as well, so a verse that should be
    // absent fails the case when it turns up.
    EXPECT_EQ(rows(db, c.sql, c.param), c.want) << c.file << ": " << c.sql << " with " << c.param;
  }
}

// Makes two texts comparable when they differ just in line breaks and spacing: "  a \n b " becomes
// "a b".
std::string collapse_spaces(const std::string& s) {
  std::string out;
  for (char c : s) {
    bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
    // Drops a space at the start or after another space. Because a line break or tab is stored as
    // a plain space, mixed runs shrink to one as well.
    if (space && (out.empty() || out.back() == ' ')) continue;
    out += space ? ' ' : c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Leaves out what stands between "<" and ">" and puts nothing in its place, so "wor<b>ld" becomes
// "world". An unclosed "<" drops the rest of the text.
std::string strip_markup(const std::string& s) {
  std::string out;
  bool in_tag = false;
  for (char c : s) {
    if (c == '<') in_tag = true;
    else if (c == '>') in_tag = false;
    else if (!in_tag) out += c;
  }
  return out;
}

// Runs a shell command and returns what it printed. The exit status is not passed on, so a caller
// has to judge by the text; a command that could not be started gives an empty string.
std::string run(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  // Appends by the count fread returned, since the buffer has no terminating zero and the last
  // block is usually short.
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  ::pclose(p);
  return out;
}

TEST(BundledBibles, JohnThreeSixteenReadsAsDiathekeGivesIt) {
  // diatheke prints "John 3:16: " and the verse in the module's markup, then "(module)".
  std::string printed = run(std::string("SWORD_PATH='") + VL_SWORD_DIR + "' diatheke -b engKJV2006eb -k 'John 3:16' 2>&1");
  const std::string prefix = "John 3:16: ";
  // The command sends error output to the same stream, so when diatheke is not installed the
  // shell's message is printed here as the reason.
  ASSERT_TRUE(printed.starts_with(prefix)) << "diatheke (Debian package diatheke) printed: " << printed;
  // Searches from the end, because the module's name is printed after the verse.
  std::size_t tail = printed.rfind("(engKJV2006eb)");
  ASSERT_NE(tail, std::string::npos) << printed;
  // The prefix is 11 characters long, so the verse starts at 11 and its length is tail minus 11.
  // Markup goes first, so that spaces left around removed tags are collapsed too.
  std::string diatheke = collapse_spaces(strip_markup(printed.substr(prefix.size(), tail - prefix.size())));

  auto db = open_data_file("kjv.sqlite");
  auto ours = rows(db, "SELECT versetexts FROM verses WHERE verseid=?", "JHN.3.16");
  ASSERT_EQ(ours.size(), 1u);
  EXPECT_EQ(collapse_spaces(ours[0]), diatheke);
  // The paragraph mark is kept in the stored text.
  EXPECT_TRUE(ours[0].starts_with("\u00B6 For God so loved the world")) << ours[0];
}

TEST(BundledCrossrefs, ReadBestFirstWithVotesFromMutualLinks) {
  ASSERT_TRUE(has_rollback_journal_header(data_file("crossrefs.sqlite")));
  auto db = open_data_file("crossrefs.sqlite");
  ASSERT_TRUE(db);
  // The reader's query: it takes the 30 links with the most votes for one verse.
  const std::string top = "SELECT to_reference, votes FROM cross_references WHERE from_reference=?1 ORDER BY votes DESC LIMIT 30";
  // The same query with the verse written out, because query_plan takes no parameter to bind.
  std::string plan = query_plan(db, "SELECT to_reference, votes FROM cross_references WHERE from_reference='GEN.1.1' ORDER BY votes DESC LIMIT 30");
  // The index has to serve both the lookup by verse and the order by votes; if it covered the
  // verse alone, a temporary B-tree would appear for the sorting.
  EXPECT_NE(plan.find("USING INDEX"), std::string::npos) << plan;
  EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;

  // John 1:1 and Genesis 1:1 point at each other; Exodus 31:18 does not point back.
  EXPECT_EQ(rows(db, "SELECT votes FROM cross_references WHERE from_reference='GEN.1.1' AND to_reference=?", "JHN.1.1"),
            std::vector<std::string>{"2"});
  EXPECT_EQ(rows(db, "SELECT votes FROM cross_references WHERE from_reference='JHN.1.1' AND to_reference=?", "GEN.1.1"),
            std::vector<std::string>{"2"});
  EXPECT_EQ(rows(db, "SELECT votes FROM cross_references WHERE from_reference='GEN.1.1' AND to_reference=?", "EXO.31.18"),
            std::vector<std::string>{"1"});
  // The link back from Exodus does not exist as a row at all, which is why the forward link has
  // one vote.
  EXPECT_TRUE(rows(db, "SELECT votes FROM cross_references WHERE from_reference='EXO.31.18' AND to_reference=?", "GEN.1.1").empty());

  auto best = rows(db, top, "JHN.3.16");
  ASSERT_FALSE(best.empty());
  // back() is the last character of the row and so the last digit of the votes. That is enough to
  // compare because votes are 1 or 2, as the summary below confirms.
  for (std::size_t i = 1; i < best.size(); ++i) EXPECT_GE(best[i - 1].back(), best[i].back()) << "votes descend";

  // A comparison counts as 1 or 0 in SQL, so the last two sums count the verses that refer to
  // themselves and the rows with a wrong type.
  auto summary = rows(db, "SELECT count(*), min(votes), max(votes), sum(from_reference = to_reference), "
                          "sum(typeof(to_reference) <> 'text' OR typeof(votes) <> 'integer') FROM cross_references");
  ASSERT_EQ(summary.size(), 1u);
  // stoll stops at the first "|", so it reads just the row count from the joined line.
  EXPECT_GT(std::stoll(summary[0]), 380000);
  // The rest of the line after the count: the lowest vote is 1, the highest 2, with no
  // self-references and no wrong types.
  EXPECT_EQ(summary[0].substr(summary[0].find('|')), "|1|2|0|0");
}

#endif  // VL_DATA_DIR

}  // namespace
}  // namespace vl::bible_data
