// The slides a song body parses into.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace vl::lyrics {

// A piece of a lyric line: the chord written before it (if any) and its text.
struct Segment {
  std::optional<std::string> chord;
  std::string text;
  bool operator==(const Segment&) const = default;
};

struct SlideLine {
  std::string text;  // the line without its chords
  std::vector<Segment> segments;
  bool operator==(const SlideLine&) const = default;
};

struct Slide {
  std::optional<std::string> label;
  std::optional<std::string> key;         // hotkey, lower case
  std::optional<std::string> custom_key;  // the hotkey written after "@"
  std::string raw;                        // lyric lines as written, chords included
  std::string text;                       // chord-free, non-blank lines
  std::vector<SlideLine> lines;
  std::optional<std::string> translit;
  bool operator==(const Slide&) const = default;
};

}  // namespace vl::lyrics
