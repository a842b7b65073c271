// Typed references ("John 3:16", "1 Cor 13", "Ps 23", a Malayalam book name)
// turned into a book code, a chapter and optional verses of one version.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "lib/dbs.h"

namespace vl::bible {

struct ParsedReference {
  std::string book;
  std::int64_t chapter = 1;
  std::optional<std::int64_t> verse;
  std::optional<std::int64_t> verse_end;
  bool operator==(const ParsedReference&) const = default;
};

// A book as the parser reads it from the version.
struct ReferenceBook {
  std::string usfm;
  std::string short_name;
  std::string long_name;  // "" when the file has none
  std::int64_t chapters = 0;
};

// The comparison form of a book name: NFC, without white space and ".", each
// character lower-cased on its own.
std::string fold_book_name(std::string_view name);

// A typed reference is a book name and a few numbers: a longer text is none,
// and is not read through.
inline constexpr std::size_t kMaxReferenceBytes = 256;

// The typed text split into its book part (folded) and its numbers; none when
// the text holds no book part or is longer than kMaxReferenceBytes.
struct TypedReference {
  std::string book;
  std::vector<std::int64_t> numbers;
};
std::optional<TypedReference> split_reference(std::string_view input);

// The book of the list that the typed name finds (exact names and the
// abbreviations, then prefixes of code, short and Malayalam names, then of long
// names) with the chapter and verses; none when no book matches or the book
// lacks the chapter. Verses are taken as typed.
std::optional<ParsedReference> resolve_reference(const std::vector<ReferenceBook>& books, const TypedReference& typed);

// The parse against a list of books in canonical order; none when the text
// names no book of the list or a chapter it lacks.
std::optional<ParsedReference> parse_reference_text(const std::vector<ReferenceBook>& books, std::string_view input);

// The parse against the books of an installed version.
Result<std::optional<ParsedReference>> parse_reference(Dbs& dbs, std::string_view translation, std::string_view input);

}  // namespace vl::bible
