/*
 * Scans the start of UTF-8 or decoded text for words, first letters and note names, without
 * keeping state.
 */
#include "lyrics/chars.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace vl::lyrics {

std::size_t word_length(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    // Reads ahead with j, so i never moves past the white space itself.
    std::size_t j = i;
    if (text::is_white_space(text::next_char(s, j))) break;
    i = j;
  }
  return i;
}

std::string upper_first(std::string_view s) {
  if (s.empty()) return {};
  std::size_t i = 0;
  text::next_char(s, i);
  auto head = s.substr(0, i);
  icu::UnicodeString first = icu::UnicodeString::fromUTF8(icu::StringPiece(head.data(), static_cast<int32_t>(head.size())));
  // The root locale keeps the result independent of the system's language; the mapping may
  // lengthen the text, as "ß" becomes "SS".
  first.toUpper(icu::Locale::getRoot());
  std::string out;
  first.toUTF8String(out);
  out.append(s.substr(i));
  return out;
}

int note_len(std::u32string_view chars) {
  if (chars.empty() || chars[0] < U'A' || chars[0] > U'G') return 0;
  if (chars.size() < 2) return 1;
  char32_t acc = chars[1];
  return (acc == U'#' || acc == U'b' || acc == U'\u266D' || acc == U'\u266F') ? 2 : 1;
}

}  // namespace vl::lyrics
