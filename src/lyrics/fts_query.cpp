/*
 * Turns typed text into an FTS5 match expression in two steps: query_words cuts and normalizes the
 * words, match_expression quotes and joins them. For example, the typed text amazing gra becomes
 * "amazing" "gra"*.
 */
#include "lyrics/fts_query.h"

#include "core/text.h"
#include "lyrics/chars.h"

namespace vl::lyrics {
namespace {

// The bytes of the first `count` characters of s.
std::string_view first_chars(std::string_view s, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t n = 0; n < count && i < s.size(); ++n) text::next_char(s, i);
  return s.substr(0, i);
}

constexpr bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

std::string controls_to_spaces(std::string_view word) {
  std::string out;
  out.reserve(word.size());
  for (std::size_t i = 0; i < word.size();) {
    std::size_t start = i;
    char32_t c = text::next_char(word, i);
    // One space per control character, so a word made up of them alone still yields a phrase.
    if (is_control(c)) out.push_back(' ');
    else out.append(word.substr(start, i - start));
  }
  return out;
}

}  // namespace

std::vector<std::string> query_words(std::string_view typed) {
  // Cutting before normalizing bounds the work for a huge paste. The words below are views into
  // this string until they are copied.
  std::string normal = text::nfc(first_chars(typed, kMaxQueryChars));
  std::vector<std::string> words;
  std::string_view rest = normal;
  while (words.size() < kMaxQueryWords) {
    rest = text::trim_start_view(rest);
    if (rest.empty()) break;
    std::size_t end = word_length(rest);
    words.push_back(controls_to_spaces(rest.substr(0, end)));
    rest.remove_prefix(end);
  }
  return words;
}

std::string quote_phrase(std::string_view word) {
  std::string out = "\"";
  for (char c : word) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::string match_expression(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) {
    if (!out.empty()) out.push_back(' ');
    out += quote_phrase(w);
  }
  // The star stands outside the closing quote, where FTS5 reads it as the prefix mark; inside it
  // would be part of the phrase.
  out.push_back('*');
  return out;
}

std::optional<std::string> fts_query(std::string_view typed) {
  std::vector<std::string> words = query_words(typed);
  // An empty list would otherwise give a lone star.
  if (words.empty()) return std::nullopt;
  return match_expression(words);
}

}  // namespace vl::lyrics
