/*
 * Translates OSIS book ids to USFM codes with a fixed table searched from the top. Matching is
 * exact and case-sensitive, so "Gen" gives "GEN" while "gen" gives nothing. The result views a
 * string literal and stays valid for the life of the program. EsthGr and AddEsth both give ESG, so
 * a code cannot always be turned back into one id.
 */
#include "bible-data/book_codes.h"

#include <array>
#include <utility>

namespace vl::bible_data {
namespace {

// The books of the versifications SWORD modules use, deuterocanon included.
constexpr std::array<std::pair<std::string_view, std::string_view>, 88> kCodes{{
    {"Gen", "GEN"},     {"Exod", "EXO"},   {"Lev", "LEV"},     {"Num", "NUM"},     {"Deut", "DEU"},
    {"Josh", "JOS"},    {"Judg", "JDG"},   {"Ruth", "RUT"},    {"1Sam", "1SA"},    {"2Sam", "2SA"},
    {"1Kgs", "1KI"},    {"2Kgs", "2KI"},   {"1Chr", "1CH"},    {"2Chr", "2CH"},    {"Ezra", "EZR"},
    {"Neh", "NEH"},     {"Esth", "EST"},   {"Job", "JOB"},     {"Ps", "PSA"},      {"Prov", "PRO"},
    {"Eccl", "ECC"},    {"Song", "SNG"},   {"Isa", "ISA"},     {"Jer", "JER"},     {"Lam", "LAM"},
    {"Ezek", "EZK"},    {"Dan", "DAN"},    {"Hos", "HOS"},     {"Joel", "JOL"},    {"Amos", "AMO"},
    {"Obad", "OBA"},    {"Jonah", "JON"},  {"Mic", "MIC"},     {"Nah", "NAM"},     {"Hab", "HAB"},
    {"Zeph", "ZEP"},    {"Hag", "HAG"},    {"Zech", "ZEC"},    {"Mal", "MAL"},     {"Tob", "TOB"},
    {"Jdt", "JDT"},     {"EsthGr", "ESG"}, {"AddEsth", "ESG"}, {"Wis", "WIS"},     {"Sir", "SIR"},
    {"Bar", "BAR"},     {"EpJer", "LJE"},  {"PrAzar", "S3Y"},  {"Sus", "SUS"},     {"Bel", "BEL"},
    {"DanGr", "DAG"},   {"1Macc", "1MA"},  {"2Macc", "2MA"},   {"3Macc", "3MA"},   {"4Macc", "4MA"},
    {"1Esd", "1ES"},    {"2Esd", "2ES"},   {"PrMan", "MAN"},   {"AddPs", "PS2"},   {"Odes", "ODA"},
    {"PssSol", "PSS"},  {"Matt", "MAT"},   {"Mark", "MRK"},    {"Luke", "LUK"},    {"John", "JHN"},
    {"Acts", "ACT"},    {"Rom", "ROM"},    {"1Cor", "1CO"},    {"2Cor", "2CO"},    {"Gal", "GAL"},
    {"Eph", "EPH"},     {"Phil", "PHP"},   {"Col", "COL"},     {"1Thess", "1TH"},  {"2Thess", "2TH"},
    {"1Tim", "1TI"},    {"2Tim", "2TI"},   {"Titus", "TIT"},   {"Phlm", "PHM"},    {"Heb", "HEB"},
    {"Jas", "JAS"},     {"1Pet", "1PE"},   {"2Pet", "2PE"},    {"1John", "1JN"},   {"2John", "2JN"},
    {"3John", "3JN"},   {"Jude", "JUD"},   {"Rev", "REV"},
}};

}  // namespace

std::optional<std::string_view> usfm_code(std::string_view osis_book) {
  // A linear search is enough for a table this small, and its order does not matter as long as ids
  // are unique. The array size is written out: when adding a book, raise it too. Too small a size
  // does not compile, while too large a one leaves empty pairs at the end, which an empty id would
  // match.
  for (auto [osis, usfm] : kCodes)
    if (osis == osis_book) return usfm;
  return std::nullopt;
}

}  // namespace vl::bible_data
