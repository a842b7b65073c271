// The lyric text format: stanza blocks, "#Label @k" headers, [chord] markup and
// "~" transliteration lines.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "lyrics/slide.h"

namespace vl::lyrics {

// Splits a body into slides. Never fails: anything that is not markup is lyric text.
std::vector<Slide> parse_lyrics(std::string_view body);

// True when a bracket's content names a chord ("G", "F#m7b5", "D/F#", "N.C.").
bool is_chord(std::string_view text);

// The chord-free text of a line: every segment's text in order.
std::string segments_text(const std::vector<Segment>& segments);

// Cuts one lyric line into segments at its chords.
std::vector<Segment> line_segments(std::string_view line);

// Calls fn(line) for each line of s cut at line feeds; a final line feed makes no
// extra empty line.
template <class Fn>
void for_each_line(std::string_view s, Fn&& fn) {
  std::size_t start = 0;
  while (start < s.size()) {
    std::size_t nl = s.find('\n', start);
    if (nl == std::string_view::npos) {
      fn(s.substr(start));
      return;
    }
    fn(s.substr(start, nl - start));
    start = nl + 1;
  }
}

}  // namespace vl::lyrics
