// Bible titles of the run sheet with the program's own reader of the installed
// Bible files.
#include <gtest/gtest.h>

#include "bible/bible_file.h"
#include "bible/books.h"
#include "bible/registry.h"
#include "event_fixture.h"
#include "events/bible_book_names.h"
#include "support/bible_fixtures.h"

namespace vl::events {
namespace {

using vl::testing::error_line_count;
using vl::testing::FixtureBible;

// Takes the expected name from the program's own table, so the tests do not spell it out; value()
// stops a test that asks for a code without a name.
std::string malayalam(const char* code) { return std::string(bible::malayalam_book_name(code).value()); }

// The books carry English names whatever the language says. A Malayalam title can therefore not
// come from these names; it has to follow from the language of the version.
FixtureBible bible_in(const std::string& language) {
  FixtureBible b;
  b.language = language;
  b.book("GEN", "Genesis", 50).book("JHN", "John", 21);
  b.chapter("JHN", 3, 20);
  return b;
}

// Runs the event commands with Bible files that are written to disk, read back and registered, in
// place of the in-memory book lists of the base fixture.
class BibleBookNames : public testing::EventCommands {
 protected:
  // The base SetUp asks for this reader while it registers the commands, so the override is in
  // place before the first command runs.
  BookListReader book_reader() override { return read_bible_book_list; }
  void SetUp() override {
    EventCommands::SetUp();
    dbs_.bibles_dir = tmp_ / "bibles";
    event_ = create_event("Sunday");
  }

  // A file named by the id, in a folder of its own when an earlier file of that id stays open.
  std::filesystem::path install(const std::string& id, const FixtureBible& b, const std::string& folder = "") {
    // An empty folder adds nothing to the path, so the file then lies directly in the Bibles
    // folder.
    auto path = dbs_.bibles_dir / folder / (id + ".sqlite");
    vl::testing::write_bible(path, b);
    auto bible = bible::read_bible_file(path, true);
    EXPECT_TRUE(bible) << id;
    if (bible) {
      EXPECT_TRUE(bible::register_bible(dbs_, std::move(*bible)));
    }
    return path;
  }
  // The chapter is always 3. Verse fields are merged in only when given, and without them the
  // title ends at the chapter, as in "John 3".
  void add_passage(std::vector<std::string> versions, const std::string& book, Json verses = Json::object()) {
    Json item = {{"kind", "bible"}, {"translations", std::move(versions)}, {"book", book}, {"chapter", 3}};
    item.update(verses);
    add_item(event_, std::move(item));
  }
  std::vector<std::string> titles() {
    std::vector<std::string> out;
    for (const auto& item : ok("list_event_items", {{"eventId", event_}})) out.push_back(item["title"].get<std::string>());
    return out;
  }

  std::int64_t event_ = 0;
};

TEST_F(BibleBookNames, EachVersionNamesItsBooksInItsLanguage) {
  const std::string john_ml = malayalam("JHN");
  install("KJV", bible_in("English"));
  install("MAL", bible_in("Malayalam"));
  install("OLD", bible_in("English"));
  // Differs from "GONE" below in that this version was registered once; both must end up showing
  // the bare book code.
  ASSERT_TRUE(bible::unregister_bible(dbs_, "OLD"));

  // The first version listed decides the language of the title: KJV before MAL gives "John", the
  // reverse gives the Malayalam name.
  add_passage({"KJV", "MAL"}, "JHN", {{"verse_start", 16}, {"verse_end", 18}});
  add_passage({"MAL", "KJV"}, "JHN", {{"verse_start", 16}});
  add_passage({"KJV"}, "REV");   // a book the version lacks
  add_passage({"GONE"}, "JHN");  // never installed
  add_passage({"OLD"}, "JHN");   // removed
  add_passage({"MAL"}, "GEN");

  const int errors = error_line_count();
  EXPECT_EQ(titles(), (std::vector<std::string>{"John 3:16\u201318", john_ml + " 3:16", "REV 3", "JHN 3", "JHN 3",
                                                malayalam("GEN") + " 3"}));
  EXPECT_EQ(error_line_count(), errors) << "a version that is not there is no fault";

  // The exported text must use the same titles as the list, fallback codes included, and add the
  // versions in brackets.
  auto text = ok("export_run_sheet_text",
                 {{"eventId", event_}, {"includeLyrics", true}, {"includeChords", true}, {"transposes", nullptr}});
  EXPECT_NE(text.get<std::string>().find("\n1. Bible: John 3:16\u201318 (KJV + MAL)\n2. Bible: " + john_ml +
                                         " 3:16 (MAL + KJV)\n3. Bible: REV 3 (KJV)\n4. Bible: JHN 3 (GONE)\n"),
            std::string::npos)
      << text.get<std::string>();
}

TEST_F(BibleBookNames, EveryListReadsTheVersionsAsTheyAreNow) {
  // The item is stored once and never changed afterwards. Its title changes four times over only
  // because the registered version does, so neither titles nor book lists may be kept from an
  // earlier call.
  add_passage({"KJV"}, "JHN");
  EXPECT_EQ(titles(), std::vector<std::string>{"JHN 3"});
  install("KJV", bible_in("English"));
  EXPECT_EQ(titles(), std::vector<std::string>{"John 3"});
  ASSERT_TRUE(bible::unregister_bible(dbs_, "KJV"));
  EXPECT_EQ(titles(), std::vector<std::string>{"JHN 3"});
  install("KJV", bible_in("Malayalam"), "replaced");
  EXPECT_EQ(titles(), std::vector<std::string>{malayalam("JHN") + " 3"});
}

TEST_F(BibleBookNames, UnreadableBookListShowsTheCodeAndIsLogged) {
  auto path = install("KJV", bible_in("English"));
  add_passage({"KJV"}, "JHN");
  add_passage({"KJV"}, "GEN");
  {
    // A second connection renames the table behind the registered version's back and closes at the
    // end of the block, before the titles are read.
    auto writer = sqlite::Connection::open(path).value();
    ASSERT_TRUE(writer.exec("ALTER TABLE books RENAME TO gone"));
  }
  const int errors = error_line_count();
  EXPECT_EQ(titles(), (std::vector<std::string>{"JHN 3", "GEN 3"}));
  // Two passages of the same version cause two failed reads and so two log lines, which shows that
  // a failure is not remembered between items.
  EXPECT_EQ(error_line_count(), errors + 2) << "each failed read is tried again and logged";
}

}  // namespace
}  // namespace vl::events
