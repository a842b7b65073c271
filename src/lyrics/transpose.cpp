/*
 * Moves chord names by turning a note into a pitch class 0..11, adding the shift and reading the
 * new name from a table. transpose_body finds the bracketed chords, transpose_chord splits each
 * into root, bass and the text around them, and note_table picks one spelling for both notes.
 * Shifts are expected to be 0 or more, as reduce_shift gives them.
 */
#include "lyrics/transpose.h"

#include "lyrics/chars.h"
#include "lyrics/lyric_parser.h"

namespace vl::lyrics {
namespace {

// c must be A..G, which shift_note checks first; anything else would index outside the array.
int letter_class(char32_t c) {
  static constexpr int kClasses[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
  return kClasses[c - U'A'];
}

bool is_sharp(char32_t c) { return c == U'#' || c == U'\u266F'; }
bool is_flat(char32_t c) { return c == U'b' || c == U'\u266D'; }

}  // namespace

const NoteTable kSharpNotes = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
const NoteTable kFlatNotes = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};
const NoteTable kMixedNotes = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};

int reduce_shift(int semitones) {
  // C++ remainders keep the sign: -14 % 12 is -2, which becomes 10.
  int r = semitones % 12;
  return r < 0 ? r + 12 : r;
}

const NoteTable& note_table(const std::vector<std::string_view>& notes) {
  for (std::string_view n : notes) {
    std::u32string chars = text::to_chars(n);
    // A plain letter such as "D" decides nothing, so the next note is asked.
    if (chars.size() < 2) continue;
    if (is_sharp(chars[1])) return kSharpNotes;
    if (is_flat(chars[1])) return kFlatNotes;
  }
  return kMixedNotes;
}

std::string shift_note(std::string_view note, int shift, const NoteTable& table) {
  if (note.empty()) return {};
  std::u32string chars = text::to_chars(note);
  if (chars[0] < U'A' || chars[0] > U'G') return std::string(note);
  int pc = letter_class(chars[0]);
  if (chars.size() > 1) {
    if (is_sharp(chars[1])) {
      pc = (pc + 1) % 12;
    } else if (is_flat(chars[1])) {
      // Adding 11 lowers by one without going negative: Cb is (0 + 11) % 12 = 11, a B.
      pc = (pc + 11) % 12;
    } else {
      return std::string(note);
    }
  }
  return std::string(table[static_cast<std::size_t>((pc + shift) % 12)]);
}

std::string transpose_chord(std::string_view chord, int shift) {
  if (chord == "N.C.") return std::string(chord);
  std::u32string chars = text::to_chars(chord);
  std::u32string_view all = chars;
  auto root_len = static_cast<std::size_t>(note_len(all));
  std::string root = text::chars_to_string(all.substr(0, root_len));
  std::u32string_view rest = all.substr(root_len);
  std::size_t slash = rest.find(U'/');
  if (slash == std::u32string_view::npos) {
    return shift_note(root, shift, note_table({root})) + text::chars_to_string(rest);
  }
  std::u32string_view bass_part = rest.substr(slash + 1);
  auto bass_len = static_cast<std::size_t>(note_len(bass_part));
  std::string bass = text::chars_to_string(bass_part.substr(0, bass_len));
  // One table for both notes keeps their spelling alike: A/C# up 1 takes the sharps from its bass
  // and becomes A#/D, while a lone A would become Bb.
  const NoteTable& table = note_table({root, bass});
  return shift_note(root, shift, table) + text::chars_to_string(rest.substr(0, slash)) + "/" +
         shift_note(bass, shift, table) + text::chars_to_string(bass_part.substr(bass_len));
}

std::string transpose_body(std::string_view body, int shift) {
  std::string out;
  out.reserve(body.size() + body.size() / 16);
  std::size_t pos = 0;
  while (true) {
    std::size_t open = body.find('[', pos);
    if (open == std::string_view::npos) {
      out.append(body.substr(pos));
      return out;
    }
    out.append(body.substr(pos, open + 1 - pos));
    pos = open + 1;
    std::size_t close = body.find(']', pos);
    if (close == std::string_view::npos) continue;
    // When this is no chord, pos stays just after the "[", so a chord that opens further in, as in
    // "[x [C]", is still found.
    std::string_view inside = body.substr(pos, close - pos);
    if (is_chord(inside)) {
      out.append(transpose_chord(inside, shift)).push_back(']');
      pos = close + 1;
    }
  }
}

}  // namespace vl::lyrics
