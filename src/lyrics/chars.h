// Code-point helpers for lyric text: UTF-8 decoding, Unicode white space, note names.
#pragma once
#include <string>
#include <string_view>

namespace vl::lyrics {

// Decodes UTF-8 into code points; an invalid byte becomes U+FFFD.
std::u32string to_chars(std::string_view s);
// Encodes code points as UTF-8, in order.
std::string chars_to_string(std::u32string_view chars);

// The characters of the Unicode White_Space property.
constexpr bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Byte-level trimming of Unicode white space (the result views into s).
std::string_view trim_view(std::string_view s);
std::string_view trim_end_view(std::string_view s);
std::string_view trim_start_view(std::string_view s);
bool is_blank(std::string_view s);
// Bytes from the start of s up to its first white-space character (or the end).
std::size_t word_length(std::string_view s);

// Upper-cases the first character (full case mapping); the rest is kept.
std::string upper_first(std::string_view s);
// Unicode lower case (full case mapping, root locale).
std::string lower(std::string_view s);

// Length of the note name at the start of `chars`: 0, 1 (a letter A-G) or 2 (a
// letter followed by #, b, U+266D or U+266F).
int note_len(std::u32string_view chars);

}  // namespace vl::lyrics
