/*
 * Tests the lyric parser from the bottom up: the chord grammar and the length of a root note, then
 * the cutting of one line into segments, then whole song bodies through parse_lyrics. A body
 * breaks into blocks at blank lines; the first line of a block may be a header that gives label
 * and key, lines that start with a tilde go to the transliteration, and the rest become lyric
 * lines. Table rows stream their input into the failure message, so a failing row can be found by
 * its text. The tests share no state and may run in any order.
 */
#include "lyrics/lyric_parser.h"

#include <gtest/gtest.h>

#include "lyrics/chars.h"

namespace vl::lyrics {
namespace {

using Opt = std::optional<std::string>;

// An empty chord means text with no chord before it. That differs from a chord followed by empty
// text, which "end[D]" produces.
Segment seg(Opt chord, std::string text) { return Segment{std::move(chord), std::move(text)}; }

// The grammar is case sensitive and must cover the whole string: "G " and "Gx" fail although both
// begin with a chord. A slash needs a note after it, so "C/" and "C/x" are refused, and nothing
// may follow that bass note, so "C/G/" is refused too.
TEST(IsChord, AcceptsAndRefusesByGrammar) {
  struct Case { std::string text; bool chord; };
  const Case cases[] = {
      {"G", true}, {"Am7", true}, {"F#m7b5", true}, {"Bbmaj7", true}, {"C/G", true}, {"D/F#", true},
      {"Csus4", true}, {"Cadd9", true}, {"C7(#9)", true}, {"E\u00B0", true}, {"B\u00F87", true},
      {"C-7", true}, {"A\u266D", true}, {"C\u266F", true}, {"N.C.", true}, {"CM7", true}, {"Cmin", true},
      {"Cdim", true}, {"Caug", true}, {"C+", true}, {"C6,9", true}, {"Bb/Ab", true},
      {"Cmaj7sus4add9", true},   // 13 characters
      {"Cmaj7sus4add11", true},  // 14 characters
      {"Cmaj7sus4add13b", false},  // 15 characters
      {"H", false}, {"am", false}, {"C/", false}, {"C/x", false}, {"Cmi", false}, {"Chorus", false},
      {"x", false}, {"", false}, {"n.c.", false}, {"N.C", false}, {"G ", false}, {"Gx", false},
      {"H7", false}, {"C/G/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_chord(c.text), c.chord) << c.text;
}

// Zero means the text does not begin with a capital A to G. A sharp or flat, in ASCII or as the
// Unicode sign, adds one, and what follows is not counted: "C#m" gives 2.
TEST(NoteLen, CountsLetterAndAccidental) {
  EXPECT_EQ(note_len(U""), 0);
  EXPECT_EQ(note_len(U"a"), 0);
  EXPECT_EQ(note_len(U"H"), 0);
  EXPECT_EQ(note_len(U"C"), 1);
  EXPECT_EQ(note_len(U"Cm"), 1);
  EXPECT_EQ(note_len(U"C#m"), 2);
  EXPECT_EQ(note_len(U"Eb"), 2);
  EXPECT_EQ(note_len(U"E\u266D"), 2);
  EXPECT_EQ(note_len(U"F\u266F"), 2);
}

// The four characters take 1, 2, 3 and 4 bytes in UTF-8, so each encoded length is covered, and
// the two functions must undo each other.
TEST(CharsToString, EncodesEveryPlane) {
  EXPECT_EQ(text::chars_to_string(U""), "");
  EXPECT_EQ(text::chars_to_string(U"a\u00e9\u0d05\U0001F600"), "a\u00e9\u0d05\U0001F600");
  EXPECT_EQ(text::to_chars("a\u00e9\u0d05\U0001F600"), U"a\u00e9\u0d05\U0001F600");
}

// A chord opens a segment that runs to the next chord or to the end of the line; text before the
// first chord gets a segment without one. Brackets around anything else stay as text. In "[x [G]y"
// the unclosed bracket must not swallow the chord after it, so the result is "[x " and then G with
// "y".
TEST(LineSegments, CutsAtChords) {
  struct Case { std::string line; std::vector<Segment> segments; std::string text; };
  const Case cases[] = {
      {"Amazing [G]grace how [C]sweet",
       {seg({}, "Amazing "), seg("G", "grace how "), seg("C", "sweet")},
       "Amazing grace how sweet"},
      {"[G]start", {seg("G", "start")}, "start"},
      {"end[D]", {seg({}, "end"), seg("D", "")}, "end"},
      {"[G][C]x", {seg("G", ""), seg("C", "x")}, "x"},
      {"[C] [G]", {seg("C", " "), seg("G", "")}, " "},
      {"[x]y", {seg({}, "[x]y")}, "[x]y"},
      {"a [b", {seg({}, "a [b")}, "a [b"},
      {"[am]", {seg({}, "[am]")}, "[am]"},
      {"[H7]", {seg({}, "[H7]")}, "[H7]"},
      {"[x [G]y", {seg({}, "[x "), seg("G", "y")}, "[x y"},
      {"[N.C.]rest", {seg("N.C.", "rest")}, "rest"},
      {"[n.c.]rest", {seg({}, "[n.c.]rest")}, "[n.c.]rest"},
      {"wo[Am]rd", {seg({}, "wo"), seg("Am", "rd")}, "word"},
      {"\u0d05[D/F#]\u0d2e\u0d4d\u0d2e", {seg({}, "\u0d05"), seg("D/F#", "\u0d2e\u0d4d\u0d2e")},
       "\u0d05\u0d2e\u0d4d\u0d2e"},
  };
  for (const auto& c : cases) {
    auto segs = line_segments(c.line);
    EXPECT_EQ(segs, c.segments) << c.line;
    // Joining the segment texts drops the chords and adds no space, so "wo[Am]rd" reads "word".
    EXPECT_EQ(segments_text(segs), c.text) << c.line;
  }
}

TEST(ParseLyrics, EmptyAndBlankBodiesGiveNothing) {
  // Blank follows Unicode white space, so a line holding just an ideographic or a no-break space
  // is empty as well.
  for (std::string body : {"", "\n", "  \n\t\n", "\r\n\r\n", "\u3000\n\u00a0"}) EXPECT_TRUE(parse_lyrics(body).empty());
}

TEST(ParseLyrics, SlideFieldsOfAFullBlock) {
  auto slides = parse_lyrics(
      "#Verse 1\n"
      "  [G]Walk with me   \n"
      "~ nadakkuka\n"
      "[C] [G]\n"
      "#not a header\n"
      "  ~   \n"
      "\n\n\n"
      "plain line\n");
  ASSERT_EQ(slides.size(), 2u);
  const Slide& a = slides[0];
  EXPECT_EQ(a.label, "Verse 1");
  EXPECT_EQ(a.key, "1");
  EXPECT_EQ(a.custom_key, std::nullopt);
  // Only the first line of a block can be a header, so the later "#" line stays as lyrics. Leading
  // spaces and chords are kept in raw; trailing spaces, the header and the tilde lines are not.
  EXPECT_EQ(a.raw, "  [G]Walk with me\n[C] [G]\n#not a header");
  // The line "[C] [G]" has the text " ", which is blank, so text leaves it out while lines and raw
  // keep it.
  EXPECT_EQ(a.text, "  Walk with me\n#not a header");
  ASSERT_EQ(a.lines.size(), 3u);
  EXPECT_EQ(a.lines[0].text, "  Walk with me");
  EXPECT_EQ(a.lines[0].segments, (std::vector<Segment>{seg({}, "  "), seg("G", "Walk with me")}));
  EXPECT_EQ(a.lines[1].text, " ");
  // The second tilde line has nothing after the sign and adds no empty line here.
  EXPECT_EQ(a.translit, "nadakkuka");
  const Slide& b = slides[1];
  EXPECT_EQ(b.label, std::nullopt);
  EXPECT_EQ(b.key, std::nullopt);
  EXPECT_EQ(b.raw, "plain line");
  EXPECT_EQ(b.translit, std::nullopt);
}

TEST(ParseLyrics, CrLfParsesLikeLf) {
  std::string lf = "#Chorus @x\nla [G]la  \n~ tl\n\nsecond\n";
  std::string crlf = "#Chorus @x\r\nla [G]la  \r\n~ tl\r\n\r\nsecond\r\n";
  // The bodies put a carriage return after a key, after trailing spaces, after a transliteration
  // and on the blank line, where one left in place would spoil a value or join the two blocks.
  EXPECT_EQ(parse_lyrics(lf), parse_lyrics(crlf));
}

// The key is cut off at the last "@", so "#a@b @c" has the label "A@b". It must be a single letter
// or digit and is lower-cased; otherwise the label still loses it, but no custom key is set. Only
// the first letter of a label is raised.
TEST(ParseLyrics, HeaderForms) {
  struct Case { std::string header; Opt label, key, custom; };
  // Without a custom key the label supplies one: the digit after "Verse" if it is a single digit,
  // or the first letter of a known name. "Verse 10" and "Interlude" therefore get none.
  const Case cases[] = {
      {"#Chorus", "Chorus", "c", {}},
      {"#chorus @X", "Chorus", "x", "x"},
      {"#Chorus @xy", "Chorus", "c", {}},
      {"#Chorus @!", "Chorus", "c", {}},
      {"#Chorus @", "Chorus", "c", {}},
      {"#a@b @c", "A@b", "c", "c"},
      {"#verse 1 @ 7", "Verse 1", "7", "7"},
      {"   #Bridge", "Bridge", "b", {}},
      {"#Verse 2", "Verse 2", "2", {}},
      {"#Verse 10", "Verse 10", {}, {}},
      {"#Verse", "Verse", {}, {}},
      {"#Verse two", "Verse two", {}, {}},
      {"#Chorus 2", "Chorus 2", "c", {}},
      {"#Pre Chorus", "Pre Chorus", {}, {}},
      {"#pre-chorus", "Pre-chorus", "p", {}},
      {"#PreChorus", "PreChorus", "p", {}},
      {"#Chorus:", "Chorus:", {}, {}},
      {"#tag", "Tag", "t", {}},
      {"#Intro", "Intro", "i", {}},
      {"#outro", "Outro", "o", {}},
      {"#Ending", "Ending", "e", {}},
      {"# Interlude", "Interlude", {}, {}},
      {"#\u00dfolo", "SSolo", {}, {}},                            // full case mapping
      {"#\u0d2a\u0d32\u0d4d\u0d32\u0d35\u0d3f @\u0d2a", "\u0d2a\u0d32\u0d4d\u0d32\u0d35\u0d3f", "\u0d2a", "\u0d2a"},
      {"#Solo @\u00c9", "Solo", "\u00e9", "\u00e9"},
  };
  for (const auto& c : cases) {
    // The lyric line is needed because a header alone makes no slide.
    auto slides = parse_lyrics(c.header + "\nla");
    ASSERT_EQ(slides.size(), 1u) << c.header;
    EXPECT_EQ(slides[0].label, c.label) << c.header;
    EXPECT_EQ(slides[0].key, c.key) << c.header;
    EXPECT_EQ(slides[0].custom_key, c.custom) << c.header;
    EXPECT_EQ(slides[0].raw, "la") << c.header;
  }
}

TEST(ParseLyrics, UnusableHeaderIsALyricLine) {
  for (std::string first : {"#", "# ", "#@x", "# @ x"}) {
    auto slides = parse_lyrics(first + "\nla");
    ASSERT_EQ(slides.size(), 1u) << first;
    EXPECT_EQ(slides[0].label, std::nullopt) << first;
    // With no label left the line counts as lyrics, and like other lyrics it loses its trailing
    // spaces: "# " is kept as "#".
    EXPECT_EQ(slides[0].raw, std::string(text::trim_end_view(first)) + "\nla") << first;
  }
}

TEST(ParseLyrics, PendingHeaders) {
  // A header-only block waits for the next slide without a header of its own.
  auto s = parse_lyrics("#Chorus\n\nla la");
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].label, "Chorus");
  EXPECT_EQ(s[0].key, "c");
  EXPECT_EQ(s[0].text, "la la");

  s = parse_lyrics("#Chorus\n\n#Verse 1\na\n\nb");
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].label, "Verse 1");
  EXPECT_EQ(s[0].key, "1");
  // Verse 1 brings its own header, so Chorus goes on waiting and lands on "b".
  EXPECT_EQ(s[1].label, "Chorus");
  EXPECT_EQ(s[1].text, "b");

  s = parse_lyrics("#Intro\n\n#Bridge\n\nx\n\ny");
  ASSERT_EQ(s.size(), 2u);
  // A later header-only block replaces the waiting one, so Intro is lost. The header is then used
  // once, which leaves "y" without a label.
  EXPECT_EQ(s[0].label, "Bridge");
  EXPECT_EQ(s[1].label, std::nullopt);

  // A header still waiting at the end of the body is dropped.
  EXPECT_TRUE(parse_lyrics("#Chorus\n\n#Tag").empty());
  EXPECT_EQ(parse_lyrics("x\n\n#Chorus").size(), 1u);

  // A block of transliteration lines only makes no slide and keeps the pending header.
  s = parse_lyrics("#Chorus\n\n~ only\n~ translit\n\nz");
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].label, "Chorus");
  // The transliteration of the dropped block must not leak into the next slide.
  EXPECT_EQ(s[0].translit, std::nullopt);
}

TEST(ParseLyrics, TransliterationLines) {
  auto s = parse_lyrics("\u0d28\u0d3e\u0d7b\n  ~ naan  \n~\nmore\n~second [G]");
  ASSERT_EQ(s.size(), 1u);
  // Tilde lines may be indented and may stand between lyric lines. Their text is trimmed, and
  // brackets in it are not read as chords.
  EXPECT_EQ(s[0].translit, "naan\nsecond [G]");
  EXPECT_EQ(s[0].raw, "\u0d28\u0d3e\u0d7b\nmore");
}

TEST(ParseLyrics, ChordOnlyLinesStayInLinesAndRaw) {
  auto s = parse_lyrics("[C] [G]\n[Am]");
  ASSERT_EQ(s.size(), 1u);
  // A block becomes a slide because it has lines, even when none of them has any words.
  EXPECT_EQ(s[0].text, "");
  EXPECT_EQ(s[0].raw, "[C] [G]\n[Am]");
  EXPECT_EQ(s[0].lines.size(), 2u);
}

TEST(ParseLyrics, UnicodeWhiteSpaceSeparatesBlocks) {
  auto s = parse_lyrics("a\n\u2003\u00a0\nb\u3000\u00a0");
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[1].raw, "b");
}

}  // namespace
}  // namespace vl::lyrics
