#include "bible-data/osis_text.h"

#include <gtest/gtest.h>

namespace vl::bible_data {
namespace {

TEST(DropNotes, KeepsWordsApartWhereANoteStoodForTheSpace) {
  struct Case {
    const char* osis;
    const char* plain;
  } cases[] = {
      // Between two words, also across the markup around them.
      {"<w>God</w><note placement=\"foot\">Elohim</note><w>created</w>", "<w>God</w> <w>created</w>"},
      {"only born</q><note><reference>3:16 </reference>or, begotten</note><q marker=\"\"><w>Son</w>",
       "only born</q> <q marker=\"\"><w>Son</w>"},
      {"said,<note>or, spoke</note>\u201CGo", "said, \u201CGo"},
      // Punctuation after the note, or a space on either side: nothing to add.
      {"the LORD.<note>undefiled: or, perfect</note> <l eID=\"x\"/>", "the LORD. <l eID=\"x\"/>"},
      {"word<note>n</note>, more", "word, more"},
      {"God\u2019s<note>n</note>\u201D", "God\u2019s\u201D"},
      {"(<note>n</note>word", "(word"},
      {"<note>only a note</note>", ""},
      {"a <note/>b", "a b"},
      // Two notes in a row count as one gap.
      {"one<note>x</note><note>y</note>two", "one two"},
  };
  for (const auto& c : cases) EXPECT_EQ(drop_notes(c.osis), c.plain) << c.osis;
}

TEST(DropNotes, AnUnclosedNoteRunsToTheEnd) {
  EXPECT_EQ(drop_notes("text<note>never closed"), "text");
  EXPECT_EQ(drop_notes("text <b"), "text <b");
}

TEST(DropPreverse, RemovesTheHeadingsBeforeAVerse) {
  struct Case {
    const char* osis;
    const char* plain;
  } cases[] = {
      {"<div type=\"x-milestone\" subType=\"x-preverse\" sID=\"pv1\"/><title type=\"psalm\">A Psalm of David.</title>"
       "<div type=\"x-milestone\" subType=\"x-preverse\" eID=\"pv1\"/>LORD, how are they increased",
       "LORD, how are they increased"},
      // The section ends at the milestone with its own id.
      {"<div subType=\"x-preverse\" sID=\"a\"/>head<div subType=\"x-preverse\" eID=\"b\"/>still head"
       "<div subType=\"x-preverse\" eID=\"a\"/>text",
       "text"},
      {"verse <div subType=\"x-preverse\" sID=\"a\"/>never closed", "verse "},
      {"<div sID=\"gen13\" type=\"x-p\"/>\u00B6 These are", "<div sID=\"gen13\" type=\"x-p\"/>\u00B6 These are"},
  };
  for (const auto& c : cases) EXPECT_EQ(drop_preverse(c.osis), c.plain) << c.osis;
}

TEST(BookTitles, TakesTheTitlesOfTheBooksOwnDivision) {
  // A preface before the book carries milestones of its own.
  const char* genesis =
      "<div sID=\"gen2\" type=\"front\"/> <milestone n=\"Preface\" type=\"x-usfm-h\"/>"
      "<milestone n=\"Preface\" type=\"x-usfm-toc2\"/> <div eID=\"gen2\" type=\"front\"/>"
      "<div canonical=\"true\" osisID=\"Gen\" sID=\"gen24\" type=\"book\"/> <milestone n=\"Genesis\" type=\"x-usfm-h\"/>"
      "<milestone n=\"The First Book of Moses, Commonly Called Genesis\" type=\"x-usfm-toc1\"/>"
      "<milestone n=\"Genesis \" type=\"x-usfm-toc2\"/> <milestone n=\"Gen\" type=\"x-usfm-toc3\"/>";
  auto t = book_titles(genesis, "Gen");
  EXPECT_EQ(t.short_name, "Genesis");
  EXPECT_EQ(t.long_name, "The First Book of Moses, Commonly Called Genesis");
}

TEST(BookTitles, RunningHeadWhenThereIsNoShortTitleAndEntitiesDecoded) {
  auto t = book_titles("<div osisID=\"Song\" type=\"book\" sID=\"a\"/><milestone type=\"x-usfm-h\" n=\"Song &amp; Songs\"/>",
                       "Song");
  EXPECT_EQ(t.short_name, "Song & Songs");
  EXPECT_FALSE(t.long_name);
}

TEST(BookTitles, AnotherBooksHeaderIsNotTaken) {
  // One module keeps a whole other book in the introduction of the next one.
  const char* intro =
      "<div canonical=\"true\" osisID=\"DanGr\" sID=\"g1\" type=\"book\"/>"
      "<milestone n=\"Daniel (Greek)\" type=\"x-usfm-toc2\"/>";
  auto t = book_titles(intro, "Hos");
  EXPECT_FALSE(t.short_name);
  EXPECT_FALSE(t.long_name);
  // And a book's own titles stop at the next book's division.
  std::string two = std::string("<div osisID=\"Hos\" type=\"book\" sID=\"h\"/><milestone n=\"Hosea\" type=\"x-usfm-toc2\"/>") + intro;
  auto hosea = book_titles(two, "Hos");
  EXPECT_EQ(hosea.short_name, "Hosea");
}

}  // namespace
}  // namespace vl::bible_data
