// Moving chords and keys by semitones.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vl::lyrics {

using NoteTable = std::array<std::string_view, 12>;  // names by pitch class, C = 0

extern const NoteTable kSharpNotes;
extern const NoteTable kFlatNotes;
extern const NoteTable kMixedNotes;

// A key change reduced to 0..11 (-1 -> 11, 14 -> 2).
int reduce_shift(int semitones);

// The first note with an accidental chooses sharps or flats; otherwise the mixed table.
const NoteTable& note_table(const std::vector<std::string_view>& notes);
std::string shift_note(std::string_view note, int shift, const NoteTable& table);
// Root and the bass note after the first "/" move; "N.C." stays.
std::string transpose_chord(std::string_view chord, int shift);
// Every bracketed chord of a body moved by shift (0..11); all else copied byte for byte.
std::string transpose_body(std::string_view body, int shift);

}  // namespace vl::lyrics
