// Text normalisation shared by every store: NFC, Unicode white space, line ends.
#pragma once
#include <string>
#include <string_view>

namespace vl::text {

// The characters of the Unicode White_Space property.
constexpr bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Decodes the code point at byte i and advances i past it; invalid bytes give U+FFFD.
char32_t next_char(std::string_view s, std::size_t& i);
// UTF-8 to code points and back.
std::u32string to_chars(std::string_view s);
std::string chars_to_string(std::u32string_view chars);

// Trimming of Unicode white space without copying (the result views into s).
std::string_view trim_view(std::string_view s);
std::string_view trim_start_view(std::string_view s);
std::string_view trim_end_view(std::string_view s);

// Unicode NFC; invalid UTF-8 is replaced with U+FFFD first.
std::string nfc(std::string_view s);
// Removes leading and trailing characters with the Unicode White_Space property.
std::string trim(std::string_view s);
std::string trim_end(std::string_view s);
// Each CR LF pair becomes one LF.
std::string crlf_to_lf(std::string_view s);
// trim then NFC: how names, titles and bodies are stored.
std::string clean(std::string_view s);
std::string ascii_lower(std::string_view s);
bool is_blank(std::string_view s);
// How much of what it was given a message quotes: enough to recognise it, never
// a whole pasted text.
inline constexpr std::size_t kExcerptChars = 100;
// s itself when it has at most max_chars characters, else its first max_chars
// (cut between characters) and "…".
std::string excerpt(std::string_view s, std::size_t max_chars = kExcerptChars);
// Whether s is well-formed UTF-8 (no stray bytes, overlong forms or surrogates).
bool is_utf8(std::string_view s);
// Unicode lower and upper case (root locale, full mappings).
std::string lower(std::string_view s);
std::string upper(std::string_view s);
// Lower case of each character on its own, so no mapping depends on its
// neighbours (a final sigma folds like any other).
std::string lower_each(std::string_view s);

}  // namespace vl::text
