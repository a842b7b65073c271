/*
 * Turns a lyric body into slides, one for each block of lines that holds lyric text. parse_lyrics
 * feeds lines to a BlockParser and closes it at blank lines and at the end of the body. Closing
 * splits off a header, separates lyric from transliteration lines, and has make_slide cut each
 * lyric line at its chords with line_segments. The lines in between are views into the body, so it
 * must stay alive during parsing, while the slides get text of their own.
 */
#include "lyrics/lyric_parser.h"

#include <unicode/uchar.h>

#include <array>
#include <optional>
#include <utility>

#include "lyrics/chars.h"

namespace vl::lyrics {
namespace {

constexpr std::size_t kMaxChordChars = 14;

bool is_chord_char(char32_t c) {
  switch (c) {
    case U'#': case U'(': case U')': case U'+': case U',': case U'-':
    case U'b': case U'm': case U'\u00B0': case U'\u00F8':
      return true;
    default:
      return c >= U'0' && c <= U'9';
  }
}

// Length of the quality word at the start of s, or 0.
std::size_t quality_word(std::u32string_view s) {
  static constexpr std::array<std::u32string_view, 7> kWords = {U"maj", U"min", U"dim", U"aug",
                                                                 U"sus", U"add", U"M"};
  for (auto w : kWords)
    if (s.starts_with(w)) return w.size();
  return 0;
}

// key is the hotkey in effect, typed or derived from the label; custom_key is set only when one
// was typed.
struct Header {
  std::string label;
  std::optional<std::string> key;
  std::optional<std::string> custom_key;
};

bool is_alnum_char(char32_t c) {
  auto u = static_cast<UChar32>(c);
  return u_hasBinaryProperty(u, UCHAR_ALPHABETIC) || u_getNumericValue(u) != U_NO_NUMERIC_VALUE;
}

// The hotkey that a label implies ("chorus" -> "c", "verse 2" -> "2").
std::optional<std::string> derived_key(std::string_view label) {
  std::string low = text::lower(label);
  std::string_view rest = low;
  std::size_t end = word_length(rest);
  std::string_view first = rest.substr(0, end);
  struct Entry { std::string_view word, key; };
  static constexpr std::array<Entry, 8> kTable = {{{"chorus", "c"}, {"pre-chorus", "p"}, {"prechorus", "p"},
                                                   {"bridge", "b"}, {"tag", "t"}, {"intro", "i"},
                                                   {"outro", "o"}, {"ending", "e"}}};
  for (const auto& e : kTable)
    if (first == e.word) return std::string(e.key);
  // Only the second word counts, and only as a single digit: "verse 2 slow" gives "2", "verse 10"
  // gives none.
  if (first != "verse") return std::nullopt;
  std::string_view after = text::trim_start_view(rest.substr(end));
  std::string_view second = after.substr(0, word_length(after));
  if (second.size() == 1 && second[0] >= '0' && second[0] <= '9') return std::string(second);
  return std::nullopt;
}

std::optional<Header> read_header(std::string_view line) {
  std::string_view t = text::trim_view(line);
  if (!t.starts_with('#')) return std::nullopt;
  std::string_view rest = text::trim_view(t.substr(1));
  if (rest.empty()) return std::nullopt;
  Header h;
  std::string_view label = rest;
  // The last "@" decides, so "# Love @ home @c" has the label "Love @ home" and the key "c".
  if (auto at = rest.rfind('@'); at != std::string_view::npos) {
    label = text::trim_view(rest.substr(0, at));
    if (label.empty()) return std::nullopt;
    std::u32string cand = text::to_chars(text::trim_view(rest.substr(at + 1)));
    // Anything but one letter or number is ignored as a key, yet the label still ends before the
    // "@".
    if (cand.size() == 1 && is_alnum_char(cand[0])) h.custom_key = text::lower(text::chars_to_string(cand));
  }
  h.label = upper_first(label);
  h.key = h.custom_key ? h.custom_key : derived_key(label);
  return h;
}

bool is_translit_line(std::string_view line) { return text::trim_start_view(line).starts_with('~'); }

void append_joined(std::string& out, std::string_view piece) {
  if (!out.empty()) out.push_back('\n');
  out.append(piece);
}

// Builds the slide of one block's lyric and transliteration lines.
Slide make_slide(const std::vector<std::string_view>& lyric, const std::vector<std::string_view>& translit) {
  Slide slide;
  slide.lines.reserve(lyric.size());
  // Lines without visible text, such as those with chords alone, stay in raw and lines but are
  // left out of text, line break included.
  bool first_text = true;
  for (std::size_t i = 0; i < lyric.size(); ++i) {
    if (i) slide.raw.push_back('\n');
    slide.raw.append(lyric[i]);
    SlideLine line;
    line.segments = line_segments(lyric[i]);
    line.text = segments_text(line.segments);
    if (!text::is_blank(line.text)) {
      if (!first_text) slide.text.push_back('\n');
      slide.text.append(line.text);
      first_text = false;
    }
    slide.lines.push_back(std::move(line));
  }
  std::string tl;
  for (std::string_view l : translit) {
    // Expects lines that passed is_translit_line: after the leading space is trimmed, the first
    // byte is the "~" to drop.
    std::string_view t = text::trim_view(text::trim_start_view(l).substr(1));
    if (!t.empty()) append_joined(tl, t);
  }
  if (!tl.empty()) slide.translit = std::move(tl);
  return slide;
}

// Collects the lines of one block and makes a slide of them on close. A header whose block has no
// lyric lines is held in pending_ for a later block.
class BlockParser {
 public:
  void add(std::string_view line) { block_.push_back(line); }

  void close(std::vector<Slide>& out) {
    // Several blank lines in a row end here, and a waiting header survives them.
    if (block_.empty()) return;
    std::optional<Header> header = read_header(block_.front());
    std::size_t first = header ? 1 : 0;
    lyric_.clear();
    translit_.clear();
    for (std::size_t i = first; i < block_.size(); ++i)
      (is_translit_line(block_[i]) ? translit_ : lyric_).push_back(block_[i]);
    block_.clear();
    if (lyric_.empty()) {
      if (header) pending_ = std::move(header);
      return;
    }
    Slide slide = make_slide(lyric_, translit_);
    // Only a block without its own header takes the waiting one, and the exchange empties pending_
    // so that it labels a single slide.
    if (!header && pending_) header = std::exchange(pending_, std::nullopt);
    if (header) {
      slide.label = std::move(header->label);
      slide.key = std::move(header->key);
      slide.custom_key = std::move(header->custom_key);
    }
    out.push_back(std::move(slide));
  }

 private:
  std::vector<std::string_view> block_, lyric_, translit_;
  std::optional<Header> pending_;
};

}  // namespace

bool is_chord(std::string_view text) {
  if (text == "N.C.") return true;
  // A character takes at most four bytes in UTF-8, so text over 56 bytes is too long for a chord
  // and need not be decoded.
  if (text.empty() || text[0] < 'A' || text[0] > 'G' || text.size() > kMaxChordChars * 4) return false;
  std::u32string chars = text::to_chars(text);
  if (chars.size() > kMaxChordChars) return false;
  std::u32string_view s = chars;
  std::size_t i = static_cast<std::size_t>(note_len(s));
  if (i == 0) return false;
  // After the root note, each round consumes a bass note, a quality word or one character.
  // "F#m7b5" takes two characters for the root, then m, 7, b and 5; "Amen" fails at the "e".
  while (i < s.size()) {
    std::u32string_view rest = s.substr(i);
    if (rest[0] == U'/') {
      int bass = note_len(rest.substr(1));
      if (bass == 0) return false;
      // Whole words are tried before single characters: in "Cmin" the "m" alone would pass and the
      // "i" would then fail.
      i += 1 + static_cast<std::size_t>(bass);
    } else if (std::size_t w = quality_word(rest)) {
      i += w;
    } else if (is_chord_char(rest[0])) {
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

std::string segments_text(const std::vector<Segment>& segments) {
  std::string out;
  for (const auto& s : segments) out += s.text;
  return out;
}

// Text before the first chord forms a segment without one: "Oh [G]grace" gives "Oh " with no
// chord, then "grace" with G.
std::vector<Segment> line_segments(std::string_view line) {
  std::vector<Segment> out;
  std::string buffer;
  std::optional<std::string> chord;
  std::size_t pos = 0;
  while (true) {
    std::size_t open = line.find('[', pos);
    if (open == std::string_view::npos) break;
    std::size_t close = line.find(']', open + 1);
    if (close != std::string_view::npos && is_chord(line.substr(open + 1, close - open - 1))) {
      buffer.append(line.substr(pos, open - pos));
      // A chord with no text after it still gets its segment, so "[G][C]" keeps both. The
      // moved-from chord is assigned anew on the next line.
      if (chord || !buffer.empty()) out.push_back(Segment{std::move(chord), std::exchange(buffer, {})});
      chord = std::string(line.substr(open + 1, close - open - 1));
      pos = close + 1;
    } else {
      // Steps past the "[" alone, so a chord further inside is still found: in "[x [G]" the first
      // bracket stays text and G is a chord.
      buffer.append(line.substr(pos, open + 1 - pos));
      pos = open + 1;
    }
  }
  buffer.append(line.substr(pos));
  if (chord || !buffer.empty()) out.push_back(Segment{std::move(chord), std::move(buffer)});
  return out;
}

std::vector<Slide> parse_lyrics(std::string_view body) {
  std::vector<Slide> out;
  BlockParser parser;
  for_each_line(body, [&](std::string_view raw_line) {
    // Lines of nothing but white space become empty here and so end a block too.
    std::string_view line = text::trim_end_view(raw_line);
    if (line.empty()) {
      parser.close(out);
    } else {
      parser.add(line);
    }
  });
  // The last block may have no blank line after it; if it had one, this call finds nothing to do.
  parser.close(out);
  return out;
}

}  // namespace vl::lyrics
