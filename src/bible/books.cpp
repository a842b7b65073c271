/*
 * Reads books and chapters from an open Bible and puts several versions of a chapter side by side.
 * chapter_rows turns each stored verse into an id, a number taken from that id, and cleaned text;
 * merge_verses then joins the rows of all versions by that number. load_books lists the books and
 * can replace their stored names with the Malayalam ones from the table here. The number is
 * therefore the link between versions, and an id that yields none counts as 0.
 */
#include "bible/books.h"

#include <charconv>
#include <map>

#include "core/sqlite_columns.h"
#include "core/text.h"

namespace vl::bible {
namespace {

struct MalayalamName {
  std::string_view usfm, name;
};

constexpr MalayalamName kMalayalamNames[] = {
    {"GEN", "ഉല്പത്തി"}, {"EXO", "പുറപ്പാടു"}, {"LEV", "ലേവ്യപുസ്തകം"},
    {"NUM", "സംഖ്യാപുസ്തകം"}, {"DEU", "ആവർത്തനപുസ്തകം"}, {"JOS", "യോശുവ"},
    {"JDG", "ന്യായാധിപന്മാർ"}, {"RUT", "രൂത്ത്"}, {"1SA", "1 ശമൂവേൽ"},
    {"2SA", "2 ശമൂവേൽ"}, {"1KI", "1 രാജാക്കന്മാർ"}, {"2KI", "2 രാജാക്കന്മാർ"},
    {"1CH", "1 ദിനവൃത്താന്തം"}, {"2CH", "2 ദിനവൃത്താന്തം"}, {"EZR", "എസ്രാ"},
    {"NEH", "നെഹെമ്യാവു"}, {"EST", "എസ്ഥേർ"}, {"JOB", "ഇയ്യോബ്"},
    {"PSA", "സങ്കീർത്തനങ്ങൾ"}, {"PRO", "സദൃശവാക്യങ്ങൾ"}, {"ECC", "സഭാപ്രസംഗി"},
    {"SNG", "ഉത്തമഗീതം"}, {"ISA", "യെശയ്യാവു"}, {"JER", "യിരെമ്യാവു"},
    {"LAM", "വിലാപങ്ങൾ"}, {"EZK", "യെഹെസ്കേൽ"}, {"DAN", "ദാനീയേൽ"},
    {"HOS", "ഹോശേയ"}, {"JOL", "യോവേൽ"}, {"AMO", "ആമോസ്"},
    {"OBA", "ഓബദ്യാവു"}, {"JON", "യോനാ"}, {"MIC", "മീഖാ"},
    {"NAM", "നഹൂം"}, {"HAB", "ഹബക്കൂക്"}, {"ZEP", "സെഫന്യാവു"},
    {"HAG", "ഹഗ്ഗായി"}, {"ZEC", "സെഖര്യാവു"}, {"MAL", "മലാഖി"},
    {"MAT", "മത്തായി"}, {"MRK", "മർക്കൊസ്"}, {"LUK", "ലൂക്കൊസ്"},
    {"JHN", "യോഹന്നാൻ"}, {"ACT", "അപ്പൊസ്തലപ്രവൃത്തികൾ"}, {"ROM", "റോമർ"},
    {"1CO", "1 കൊരിന്ത്യർ"}, {"2CO", "2 കൊരിന്ത്യർ"}, {"GAL", "ഗലാത്യർ"},
    {"EPH", "എഫെസ്യർ"}, {"PHP", "ഫിലിപ്പിയർ"}, {"COL", "കൊലൊസ്സ്യർ"},
    {"1TH", "1 തെസ്സലൊനീക്യർ"}, {"2TH", "2 തെസ്സലൊനീക്യർ"}, {"1TI", "1 തിമൊഥെയൊസ്"},
    {"2TI", "2 തിമൊഥെയൊസ്"}, {"TIT", "തീത്തൊസ്"}, {"PHM", "ഫിലേമോൻ"},
    {"HEB", "എബ്രായർ"}, {"JAS", "യാക്കോബ്"}, {"1PE", "1 പത്രൊസ്"},
    {"2PE", "2 പത്രൊസ്"}, {"1JN", "1 യോഹന്നാൻ"}, {"2JN", "2 യോഹന്നാൻ"},
    {"3JN", "3 യോഹന്നാൻ"}, {"JUD", "യൂദാ"}, {"REV", "വെളിപ്പാടു"},
};

}  // namespace

// The returned view points into the constant table, so it stays valid for the whole run.
std::optional<std::string_view> malayalam_book_name(std::string_view usfm) {
  for (const auto& entry : kMalayalamNames)
    if (entry.usfm == usfm) return entry.name;
  return std::nullopt;
}

Result<std::vector<BibleBook>> load_books(sqlite::Connection& db, bool malayalam) {
  auto st = VL_TRY(db.prepare("SELECT usfm, short_name, chapters FROM books ORDER BY book_id"));
  std::vector<BibleBook> books;
  while (VL_TRY(st.step())) {
    BibleBook b;
    b.usfm = VL_TRY(sqlite::text_at(st, 0));
    b.name = VL_TRY(sqlite::text_at(st, 1));
    b.chapters = VL_TRY(sqlite::int_at(st, 2));
    // A code that the table lacks keeps the short name stored in the file.
    if (malayalam)
      if (auto name = malayalam_book_name(b.usfm)) b.name = *name;
    books.push_back(std::move(b));
  }
  return books;
}

std::string book_name_or_code(const std::vector<BibleBook>& books, std::string_view usfm) {
  for (const auto& b : books)
    if (b.usfm == usfm) return b.name;
  return std::string(usfm);
}

// Drops pilcrows, trims both ends and turns each run of white space into one plain space. For "¶
// In  the " the mark is skipped, the first space is ignored because nothing is written yet, the
// double space becomes one before "the", and the last space is never written.
std::string clean_verse_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool gap = false;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t start = i;
    char32_t c = text::next_char(text, i);
    // Leaves gap as it was, so "a ¶ b" becomes "a b" with a single space.
    if (c == U'\u00B6') continue;
    if (text::is_white_space(c)) {
      gap = !out.empty();
      continue;
    }
    // A space is written only once another character follows it, which is what trims the end.
    if (gap) out.push_back(' ');
    gap = false;
    out.append(text.substr(start, i - start));
  }
  return out;
}

// Accepts an optional sign and ASCII digits, nothing else. The sign is taken off by hand because
// from_chars refuses a leading "+"; "+5" gives 5, while "", "-", "5a" and numbers beyond 64 bits
// give no value.
std::optional<std::int64_t> parse_i64(std::string_view s) {
  std::string_view digits = s;
  bool negative = false;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  // Read with its sign so that the most negative value fits.
  std::string signed_text = (negative ? "-" : "") + std::string(digits);
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(signed_text.data(), signed_text.data() + signed_text.size(), value);
  if (ec != std::errc() || end != signed_text.data() + signed_text.size()) return std::nullopt;
  return value;
}

// Takes the part after the last dot: "GEN.1.3" gives 3, and an id without a dot is read whole. A
// piece that is not a number, such as "3a", gives 0.
std::int64_t verse_number(std::string_view verse_id) {
  auto dot = verse_id.rfind('.');
  std::string_view piece = dot == std::string_view::npos ? verse_id : verse_id.substr(dot + 1);
  return parse_i64(piece).value_or(0);
}

// Rows come in the file's canon_order, and a null text is read as an empty one, so the verse still
// keeps its place.
Result<std::vector<ChapterRow>> chapter_rows(sqlite::CachedConnection& db, std::string_view book, std::int64_t chapter) {
  auto st = VL_TRY(db.cached(
      "SELECT verseid, COALESCE(versetexts, '') FROM verses WHERE book=?1 AND chapter=?2 ORDER BY canon_order"));
  st->bind(1, book).bind(2, chapter);
  std::vector<ChapterRow> rows;
  while (VL_TRY(st->step())) {
    ChapterRow row;
    row.id = VL_TRY(sqlite::text_at(*st, 0));
    row.num = verse_number(row.id);
    row.text = clean_verse_text(st->get_text(1));
    rows.push_back(std::move(row));
  }
  return rows;
}

// Gives one entry per verse number with one text slot per version, in the order of the versions.
// If the first has verses 1 and 2 and the second has 2 and 3, the result is 1, 2 and 3; verse 1
// has an empty second text and verse 3 an empty first one. The map sorts by number, so canon_order
// no longer decides the order here.
std::vector<MergedVerse> merge_verses(const std::vector<std::vector<ChapterRow>>& versions) {
  std::map<std::int64_t, MergedVerse> merged;
  for (std::size_t k = 0; k < versions.size(); ++k) {
    for (const auto& row : versions[k]) {
      auto [it, added] = merged.try_emplace(row.num);
      // The id comes from the first version that has this number. All slots are made now, so
      // versions without the verse keep an empty string.
      if (added) it->second = MergedVerse{row.id, row.num, std::vector<std::string>(versions.size())};
      // If one version has two rows with the same number, as ids that fall back to 0 can, the
      // later text replaces the earlier.
      it->second.texts[k] = row.text;
    }
  }
  std::vector<MergedVerse> out;
  out.reserve(merged.size());
  for (auto& [num, verse] : merged) out.push_back(std::move(verse));
  return out;
}

}  // namespace vl::bible
