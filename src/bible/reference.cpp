/*
 * Turns typed text into a book code, a chapter and verses. split_reference cuts the text at its
 * trailing numbers and folds the front part; find_book compares that with names folded the same
 * way, in three passes from exact to loose; resolve_reference checks the chapter against the book
 * found. parse_reference does this for an installed version, parse_reference_text for a list the
 * caller holds. Text that names no book gives an empty result and not an error.
 */
#include "bible/reference.h"

#include "bible/books.h"
#include "bible/registry.h"
#include "core/sqlite_columns.h"
#include "core/text.h"

namespace vl::bible {
namespace {

// typed is compared with folded text, so it must be lower case, without spaces or points.
struct Abbreviation {
  std::string_view typed, usfm;
};
constexpr Abbreviation kAbbreviations[] = {
    {"gn", "GEN"}, {"ex", "EXO"}, {"dt", "DEU"}, {"ps", "PSA"}, {"pr", "PRO"},
    {"mt", "MAT"}, {"mk", "MRK"}, {"lk", "LUK"}, {"jn", "JHN"}, {"rv", "REV"},
};

// What may follow the book name: white space, digits and the separators.
bool is_number_char(char32_t c) {
  // U+2013 is the en dash, which often stands in verse ranges.
  return text::is_white_space(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':' || c == U'\u2013';
}

// The runs of ASCII digits, read as 64-bit numbers; a run too large is skipped.
std::vector<std::int64_t> numbers_in(std::u32string_view part) {
  std::vector<std::int64_t> out;
  std::string run;
  // Ends a run of digits. It is called at every other character and once more after the loop,
  // since a text ending in a digit has no separator behind it. "3:16-18" gives 3, 16 and 18: the
  // hyphen separates and is never a sign.
  auto flush = [&] {
    if (run.empty()) return;
    if (auto n = parse_i64(run)) out.push_back(*n);
    run.clear();
  };
  for (char32_t c : part) {
    if (c >= '0' && c <= '9')
      run.push_back(static_cast<char>(c));
    else
      flush();
  }
  flush();
  return out;
}

struct FoldedBook {
  std::string usfm, short_name, long_name, malayalam;  // malayalam "" when the code has none
};

FoldedBook fold(const ReferenceBook& b) {
  auto ml = malayalam_book_name(b.usfm);
  return {fold_book_name(b.usfm), fold_book_name(b.short_name), fold_book_name(b.long_name),
          ml ? fold_book_name(*ml) : std::string()};
}

// The first book that `matches`, or none.
template <class Pred>
const ReferenceBook* first_match(const std::vector<ReferenceBook>& books, const std::vector<FoldedBook>& folded,
                                 Pred matches) {
  // The two lists run in parallel, and the lowest index wins, so the order of the books settles
  // ties.
  for (std::size_t i = 0; i < books.size(); ++i)
    if (matches(books[i], folded[i])) return &books[i];
  return nullptr;
}

const ReferenceBook* find_book(const std::vector<ReferenceBook>& books, const std::string& typed) {
  // An abbreviation counts as an exact match: "jn" stands for JHN here, though it is a prefix of
  // neither "jhn" nor "john".
  std::optional<std::string_view> target;
  for (const auto& a : kAbbreviations)
    if (typed == a.typed) target = a.usfm;
  std::vector<FoldedBook> folded;
  folded.reserve(books.size());
  for (const auto& b : books) folded.push_back(fold(b));

  auto has_ml = [](const FoldedBook& f) { return !f.malayalam.empty(); };
  auto starts = [&](const std::string& name) { return name.starts_with(typed); };
  // Each pass covers the whole list before the next begins, so an exact name late in the list
  // beats a mere prefix early in it.
  if (auto* b = first_match(books, folded, [&](const ReferenceBook& book, const FoldedBook& f) {
        return (target && book.usfm == *target) || typed == f.usfm || typed == f.short_name ||
               typed == f.long_name || (has_ml(f) && typed == f.malayalam);
      }))
    return b;
  // With the short names Philippians and Philemon, "phil" finds whichever stands first in the
  // list.
  if (auto* b = first_match(books, folded, [&](const ReferenceBook&, const FoldedBook& f) {
        return starts(f.usfm) || starts(f.short_name) || (has_ml(f) && starts(f.malayalam));
      }))
    return b;
  return first_match(books, folded, [&](const ReferenceBook&, const FoldedBook& f) { return starts(f.long_name); });
}

Result<std::vector<ReferenceBook>> load_reference_books(sqlite::Connection& db) {
  auto st = VL_TRY(db.prepare("SELECT usfm, short_name, long_name, chapters FROM books ORDER BY book_id"));
  std::vector<ReferenceBook> books;
  while (VL_TRY(st.step())) {
    ReferenceBook b;
    b.usfm = VL_TRY(sqlite::text_at(st, 0));
    b.short_name = VL_TRY(sqlite::text_at(st, 1));
    // A missing long name becomes "", which cannot start with a typed name of one or more
    // characters.
    b.long_name = VL_TRY(sqlite::opt_text_at(st, 2)).value_or("");
    b.chapters = VL_TRY(sqlite::int_at(st, 3));
    books.push_back(std::move(b));
  }
  return books;
}

}  // namespace

std::string fold_book_name(std::string_view name) {
  std::string kept;
  // Composed first, so a letter typed as base and mark equals the same letter stored as one
  // character.
  std::string normal = text::nfc(name);
  for (std::size_t i = 0; i < normal.size();) {
    std::size_t start = i;
    // next_char moves i past the character, so its bytes lie between start and i. "1 Cor." ends up
    // as "1cor".
    char32_t c = text::next_char(normal, i);
    if (c == '.' || text::is_white_space(c)) continue;
    kept.append(normal, start, i - start);
  }
  return text::lower_each(kept);
}

std::optional<TypedReference> split_reference(std::string_view input) {
  if (input.size() > kMaxReferenceBytes) return std::nullopt;
  std::u32string chars = text::to_chars(text::trim(text::nfc(input)));
  // Walks back from the end, so a number before the name stays with the book: "1 Cor 13:4" stops
  // at the "r" and leaves 13 and 4 as the numbers.
  std::size_t split = chars.size();
  while (split > 0 && is_number_char(chars[split - 1])) --split;
  if (split == 0) return std::nullopt;  // empty, or numbers and punctuation only
  std::u32string_view all(chars);
  return TypedReference{fold_book_name(text::chars_to_string(all.substr(0, split))), numbers_in(all.substr(split))};
}

std::optional<ParsedReference> resolve_reference(const std::vector<ReferenceBook>& books, const TypedReference& typed) {
  const ReferenceBook* book = find_book(books, typed.book);
  if (!book) return std::nullopt;
  const auto& numbers = typed.numbers;
  ParsedReference ref;
  ref.book = book->usfm;
  // A book name alone means its first chapter.
  ref.chapter = numbers.empty() ? 1 : numbers[0];
  if (ref.chapter < 1 || ref.chapter > book->chapters) return std::nullopt;
  if (numbers.size() > 1) ref.verse = numbers[1];
  // Numbers count by position, so "3 16 18" reads like "3:16-18"; a fourth one is ignored.
  if (numbers.size() > 2) ref.verse_end = numbers[2];
  return ref;
}

std::optional<ParsedReference> parse_reference_text(const std::vector<ReferenceBook>& books, std::string_view input) {
  auto typed = split_reference(input);
  if (!typed) return std::nullopt;
  return resolve_reference(books, *typed);
}

Result<std::optional<ParsedReference>> parse_reference(Dbs& dbs, std::string_view translation, std::string_view input) {
  // Opened before the text is looked at, so an unknown translation is an error whatever was typed.
  auto handle = VL_TRY(open_bible(dbs, translation));
  auto db = VL_TRY(handle->db.lock());
  auto typed = split_reference(input);
  if (!typed) return std::nullopt;
  auto books = VL_TRY(logged(load_reference_books(db->db())));
  return resolve_reference(books, *typed);
}

}  // namespace vl::bible
