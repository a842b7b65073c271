// The full-text match expression built from typed text, and the extra word
// characters of the full-text tokenizers (song and Bible indexes share both).
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vl::lyrics {

namespace token_chars_detail {

struct Range { char32_t first, last; };

// Combining marks (Mn, Mc) of Devanagari to Sinhala as of Unicode 13.0, then ZWNJ
// and ZWJ. Kept as a fixed list: the tokenizer setting must not change with ICU.
inline constexpr Range kRanges[] = {
    // Devanagari
    {0x0900, 0x0903}, {0x093A, 0x093C}, {0x093E, 0x094F}, {0x0951, 0x0957}, {0x0962, 0x0963},
    // Bengali
    {0x0981, 0x0983}, {0x09BC, 0x09BC}, {0x09BE, 0x09C4}, {0x09C7, 0x09C8}, {0x09CB, 0x09CD},
    {0x09D7, 0x09D7}, {0x09E2, 0x09E3}, {0x09FE, 0x09FE},
    // Gurmukhi
    {0x0A01, 0x0A03}, {0x0A3C, 0x0A3C}, {0x0A3E, 0x0A42}, {0x0A47, 0x0A48}, {0x0A4B, 0x0A4D},
    {0x0A51, 0x0A51}, {0x0A70, 0x0A71}, {0x0A75, 0x0A75},
    // Gujarati
    {0x0A81, 0x0A83}, {0x0ABC, 0x0ABC}, {0x0ABE, 0x0AC5}, {0x0AC7, 0x0AC9}, {0x0ACB, 0x0ACD},
    {0x0AE2, 0x0AE3}, {0x0AFA, 0x0AFF},
    // Oriya
    {0x0B01, 0x0B03}, {0x0B3C, 0x0B3C}, {0x0B3E, 0x0B44}, {0x0B47, 0x0B48}, {0x0B4B, 0x0B4D},
    {0x0B55, 0x0B57}, {0x0B62, 0x0B63},
    // Tamil
    {0x0B82, 0x0B82}, {0x0BBE, 0x0BC2}, {0x0BC6, 0x0BC8}, {0x0BCA, 0x0BCD}, {0x0BD7, 0x0BD7},
    // Telugu
    {0x0C00, 0x0C04}, {0x0C3E, 0x0C44}, {0x0C46, 0x0C48}, {0x0C4A, 0x0C4D}, {0x0C55, 0x0C56},
    {0x0C62, 0x0C63},
    // Kannada
    {0x0C81, 0x0C83}, {0x0CBC, 0x0CBC}, {0x0CBE, 0x0CC4}, {0x0CC6, 0x0CC8}, {0x0CCA, 0x0CCD},
    {0x0CD5, 0x0CD6}, {0x0CE2, 0x0CE3},
    // Malayalam
    {0x0D00, 0x0D03}, {0x0D3B, 0x0D3C}, {0x0D3E, 0x0D44}, {0x0D46, 0x0D48}, {0x0D4A, 0x0D4D},
    {0x0D57, 0x0D57}, {0x0D62, 0x0D63},
    // Sinhala
    {0x0D81, 0x0D83}, {0x0DCA, 0x0DCA}, {0x0DCF, 0x0DD4}, {0x0DD6, 0x0DD6}, {0x0DD8, 0x0DDF},
    {0x0DF2, 0x0DF3},
    // zero-width non-joiner and joiner
    {0x200C, 0x200D},
};

constexpr std::size_t byte_count() {
  std::size_t n = 0;
  for (auto r : kRanges) n += 3 * (r.last - r.first + 1);  // all are three-byte UTF-8
  return n;
}

constexpr std::array<char, byte_count()> encode() {
  std::array<char, byte_count()> out{};
  std::size_t i = 0;
  for (auto r : kRanges)
    for (char32_t c = r.first; c <= r.last; ++c) {
      out[i++] = static_cast<char>(0xE0 | (c >> 12));
      out[i++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out[i++] = static_cast<char>(0x80 | (c & 0x3F));
    }
  return out;
}

inline constexpr auto kBytes = encode();

}  // namespace token_chars_detail

// 224 code points as UTF-8 (672 bytes), in ascending order; holds no quote.
inline constexpr std::string_view INDIC_TOKEN_CHARS{token_chars_detail::kBytes.data(),
                                                     token_chars_detail::kBytes.size()};

// A search reads no more of the typed text than this, whatever is pasted, so every
// search stays quick; the search box (web/index.html, maxlength) holds no more either.
inline constexpr std::size_t kMaxQueryChars = 200;
inline constexpr std::size_t kMaxQueryWords = 20;

// The words of typed text as the match expression holds them: from its first
// kMaxQueryChars characters, in NFC, cut at white space, at most kMaxQueryWords.
// Control characters become spaces inside a word: the tokenizer separates words
// there anyway, and a NUL would end FTS5's reading of the expression.
std::vector<std::string> query_words(std::string_view typed);

// One word as an FTS5 phrase: in double quotes, with quotes inside doubled.
std::string quote_phrase(std::string_view word);

// The words joined as phrases, the last a prefix: what fts_query gives.
std::string match_expression(const std::vector<std::string>& words);

// Every word becomes a quoted phrase (quotes inside doubled), all must match, the
// last is a prefix. None when the text holds no word. Typed operators, quotes and
// parentheses are therefore searched as words, never read as query syntax.
std::optional<std::string> fts_query(std::string_view typed);

}  // namespace vl::lyrics
