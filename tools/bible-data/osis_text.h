// The pieces of a SWORD module's OSIS markup that the plain-text filters get
// wrong or do not offer: notes that stand in for a space, headings before a
// verse, and the book titles that sit in a book's introduction.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace vl::bible_data {

// Removes every note with its content. Where a note was the only thing between
// two words ("God<note>…</note>created"), one space takes its place.
std::string drop_notes(std::string_view osis);

// Removes the section that modules put before a verse's text (headings, a
// psalm's title), from its opening milestone to the closing one with the same
// id; an unclosed section runs to the end.
std::string drop_preverse(std::string_view osis);

struct BookTitles {
  std::optional<std::string> short_name;  // the table-of-contents short title
  std::optional<std::string> long_name;   // the full title
};

// Reads the titles that follow the book division with this OSIS id in an
// introduction entry; a module may put another book's header there, which is
// not taken.
BookTitles book_titles(std::string_view intro, std::string_view osis_book);

}  // namespace vl::bible_data
