/*
 * Checks how chords move by semitones, from single notes up to whole song bodies. reduce_shift
 * brings a signed step into 0 to 11, note_table picks sharp, flat or mixed spelling from the notes
 * of a chord, and shift_note moves one note within that table. transpose_chord is tested for root
 * and bass together, and transpose_body for the bracketed chords in running text.
 */
#include "lyrics/transpose.h"

#include <gtest/gtest.h>

namespace vl::lyrics {
namespace {

TEST(TransposeChord, Cases) {
  struct Case { std::string chord; int shift; std::string out; };
  // The suffix is carried over unchanged and text that is no chord comes back as it was. Just the
  // first bass note moves: "C/G/B" up 2 is "D/A/B".
  const Case cases[] = {
      {"G", 2, "A"}, {"A", 1, "Bb"}, {"F", 1, "F#"}, {"Bb", 2, "C"}, {"F#m7", 1, "Gm7"}, {"C#", 2, "D#"},
      {"C/E", 1, "C#/F"}, {"C/F#", 1, "C#/G"}, {"Eb/G", 2, "F/A"}, {"B#", 1, "C#"}, {"Cb", 1, "C"},
      {"A\u266D", 2, "Bb"}, {"F\u266F", 1, "G"}, {"Am7(b5)", 3, "Cm7(b5)"}, {"C/G/B", 2, "D/A/B"},
      {"N.C.", 5, "N.C."}, {"Dm", 11, "C#m"}, {"Ebm", 5, "Abm"}, {"G#m7", 3, "Bm7"}, {"Gm", 2, "Am"},
      {"Bbsus4", 1, "Bsus4"}, {"D/F#", 2, "E/G#"}, {"Gb/Bb", 1, "G/B"}, {"Am/G", 1, "Bbm/Ab"},
      {"C", 0, "C"},
  };
  for (const auto& c : cases) EXPECT_EQ(transpose_chord(c.chord, c.shift), c.out) << c.chord << " +" << c.shift;
}

// Gives the semitone from 0 to 11 for either spelling, or -1 for an unknown name, which can't
// match a real pitch.
int pitch_of(const std::string& note) {
  for (const NoteTable* t : {&kSharpNotes, &kFlatNotes})
    for (int i = 0; i < 12; ++i)
      if ((*t)[static_cast<std::size_t>(i)] == note) return i;
  return -1;
}

TEST(TransposeChord, EverySemitoneBothWays) {
  for (int from = 0; from < 12; ++from) {
    const std::string sharp(kSharpNotes[static_cast<std::size_t>(from)]);
    const std::string flat(kFlatNotes[static_cast<std::size_t>(from)]);
    for (int semis = -12; semis <= 12; ++semis) {
      const int shift = reduce_shift(semis);
      const auto to = static_cast<std::size_t>((from + shift) % 12);
      const std::string ctx = sharp + " by " + std::to_string(semis);
      // The root's accidental picks the table; a natural root uses the mixed one.
      EXPECT_EQ(transpose_chord(sharp + "m7", shift), std::string(sharp.size() == 2 ? kSharpNotes[to] : kMixedNotes[to]) + "m7") << ctx;
      EXPECT_EQ(transpose_chord(flat + "maj7", shift), std::string(flat.size() == 2 ? kFlatNotes[to] : kMixedNotes[to]) + "maj7") << ctx;
      // With a natural root the bass note's accidental picks the table.
      const auto c_to = static_cast<std::size_t>(shift);
      // C has index 0, so the shift is also the index of the new root: "C/F#" up 1 takes entries 1
      // and 7 and gives "C#/G".
      const NoteTable& bass_table = sharp.size() == 2 ? kSharpNotes : kMixedNotes;
      EXPECT_EQ(transpose_chord("C/" + sharp, shift),
                std::string(bass_table[c_to]) + "/" + std::string(bass_table[to])) << ctx;
      // Up and down again lands on the same pitch.
      for (const std::string& n : {sharp, flat}) {
        // Pitches are compared, not names, because the spelling may change on the way: Gb up 1 is
        // G, and G down 1 is F#.
        std::string back = transpose_chord(transpose_chord(n, shift), reduce_shift(-semis));
        EXPECT_EQ(pitch_of(back), from) << n << " by " << semis << " gave " << back;
      }
    }
  }
}

TEST(ReduceShift, WrapsIntoAnOctave) {
  struct Case { int in, out; };
  // The C++ remainder keeps the sign, so -13 % 12 is -1 and has to be raised to 11.
  for (Case c : {Case{0, 0}, {-1, 11}, {-13, 11}, {12, 0}, {-12, 0}, {14, 2}, {24, 0}, {-25, 11}, {5, 5}})
    EXPECT_EQ(reduce_shift(c.in), c.out) << c.in;
}

TEST(NoteTable, FirstAccidentalDecides) {
  // Addresses are compared because the function returns a reference to one of the shared tables.
  EXPECT_EQ(&note_table({"C"}), &kMixedNotes);
  EXPECT_EQ(&note_table({"C#"}), &kSharpNotes);
  EXPECT_EQ(&note_table({"Db"}), &kFlatNotes);
  EXPECT_EQ(&note_table({"C", "F#"}), &kSharpNotes);
  EXPECT_EQ(&note_table({"Eb", "F#"}), &kFlatNotes);
  EXPECT_EQ(&note_table({"E\u266D"}), &kFlatNotes);
  EXPECT_EQ(&note_table({"C", ""}), &kMixedNotes);
}

TEST(ShiftNote, OddInputs) {
  EXPECT_EQ(shift_note("", 3, kMixedNotes), "");
  EXPECT_EQ(shift_note("x", 3, kMixedNotes), "x");
  EXPECT_EQ(shift_note("Cx", 3, kMixedNotes), "Cx");
  // Even a shift of 0 respells the note: B# passes the end of the table and wraps to C, Cb wraps
  // back to B.
  EXPECT_EQ(shift_note("B#", 0, kSharpNotes), "C");
  EXPECT_EQ(shift_note("Cb", 0, kFlatNotes), "B");
}

TEST(TransposeBody, OnlyChordBracketsChange) {
  struct Case { std::string body; int shift; std::string out; };
  // A bracket changes if its content reads as a chord, so "[Chorus]" stays despite its C. An
  // unclosed bracket stays too, but doesn't hide a chord after it.
  const Case cases[] = {
      {"[C] [G] [F]", 11, "[B] [F#] [E]"},
      {"[x] [Chorus] [am] [G", 2, "[x] [Chorus] [am] [G"},
      {"[x [G]y", 2, "[x [A]y"},
      {"#Chorus @c\n~ [G] too\nno chords", 2, "#Chorus @c\n~ [A] too\nno chords"},
      {"\u0d05[D]\u0d2e [Bb/D]", 1, "\u0d05[Eb]\u0d2e [B/Eb]"},
      {"[[G]]", 2, "[[A]]"},
      {"", 4, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(transpose_body(c.body, c.shift), c.out) << c.body;
}

}  // namespace
}  // namespace vl::lyrics
