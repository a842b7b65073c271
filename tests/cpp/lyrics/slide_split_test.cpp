/*
 * Tests how a slide with more lines than the limit is cut into even parts, and how its label,
 * keys, raw text and transliteration are shared out among them. The slides are made by
 * parse_lyrics and handed to split_slides, except for one that is altered by hand to reach a
 * fallback. A limit of 0 means no splitting.
 */
#include "lyrics/slide_split.h"

#include <gtest/gtest.h>

#include "lyrics/lyric_parser.h"

namespace vl::lyrics {
namespace {

std::string numbered_lines(int n, const std::string& prefix = "line ") {
  std::string out;
  for (int i = 1; i <= n; ++i) out += (i > 1 ? "\n" : "") + prefix + std::to_string(i);
  return out;
}

std::vector<std::size_t> part_sizes(const std::vector<Slide>& slides) {
  std::vector<std::size_t> out;
  for (const auto& s : slides) out.push_back(s.lines.size());
  return out;
}

// The number of parts is n / m rounded up, and a part takes n / parts lines, rounded up, until
// they run out. Five lines at limit 4 make 2 parts of 3 and 2, not 4 and 1; ten lines make 3 parts
// of 4, 4 and 2.
TEST(SplitSlides, PartSizes) {
  struct Case { int n; std::uint32_t m; std::vector<std::size_t> sizes; };
  const Case cases[] = {
      {4, 4, {4}}, {5, 4, {3, 2}}, {7, 2, {2, 2, 2, 1}}, {7, 3, {3, 3, 1}}, {8, 6, {4, 4}},
      {9, 4, {3, 3, 3}}, {10, 4, {4, 4, 2}}, {3, 1, {1, 1, 1}}, {3, 0, {3}}, {1, 100, {1}},
  };
  for (const auto& c : cases) {
    auto slides = split_slides(parse_lyrics(numbered_lines(c.n)), c.m);
    EXPECT_EQ(part_sizes(slides), c.sizes) << c.n << " lines, limit " << c.m;
  }
}

TEST(SplitSlides, LabelsKeysAndRaw) {
  auto slides = split_slides(parse_lyrics("#Verse 1\n" + numbered_lines(5, "[G]l") + "\n\n#Chorus\nc1\nc2"), 4);
  ASSERT_EQ(slides.size(), 3u);
  EXPECT_EQ(slides[0].label, "Verse 1");
  EXPECT_EQ(slides[0].key, "1");
  EXPECT_EQ(slides[0].raw, "[G]l1\n[G]l2\n[G]l3");
  EXPECT_EQ(slides[0].text, "l1\nl2\nl3");
  EXPECT_EQ(slides[1].label, "Verse 1 (2)");
  // Keys stay on the first part alone, so that one key does not name two slides.
  EXPECT_EQ(slides[1].key, std::nullopt);
  EXPECT_EQ(slides[1].custom_key, std::nullopt);
  EXPECT_EQ(slides[1].raw, "[G]l4\n[G]l5");
  EXPECT_EQ(slides[2].label, "Chorus");  // short enough: kept as it was

  auto three = split_slides(parse_lyrics("#Bridge @z\n" + numbered_lines(7)), 3);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[0].custom_key, "z");
  EXPECT_EQ(three[2].label, "Bridge (3)");

  auto unlabelled = split_slides(parse_lyrics(numbered_lines(3)), 2);
  ASSERT_EQ(unlabelled.size(), 2u);
  // Part numbers are added to an existing label; without one the parts stay unlabelled.
  EXPECT_EQ(unlabelled[1].label, std::nullopt);
}

// Transliteration is dealt out line by line only when it has as many lines as the slide. Three
// lines against four cannot be matched, so all of them stay on the first part.
TEST(SplitSlides, TransliterationAlignment) {
  auto aligned = split_slides(parse_lyrics(numbered_lines(4) + "\n~ t1\n~ t2\n~ t3\n~ t4"), 2);
  ASSERT_EQ(aligned.size(), 2u);
  EXPECT_EQ(aligned[0].translit, "t1\nt2");
  EXPECT_EQ(aligned[1].translit, "t3\nt4");

  auto unaligned = split_slides(parse_lyrics(numbered_lines(4) + "\n~ t1\n~ t2\n~ t3"), 2);
  ASSERT_EQ(unaligned.size(), 2u);
  EXPECT_EQ(unaligned[0].translit, "t1\nt2\nt3");
  EXPECT_EQ(unaligned[1].translit, std::nullopt);
}

TEST(SplitSlides, ChordOnlyPartAndUnalignedRaw) {
  auto slides = split_slides(parse_lyrics("a\nb\n[C] [G]\n[Am]"), 2);
  ASSERT_EQ(slides.size(), 2u);
  EXPECT_EQ(slides[1].text, "");
  EXPECT_EQ(slides[1].raw, "[C] [G]\n[Am]");
  // The parts are counted in lines, not in text, which is empty here because chord-only lines are
  // left out of it.
  EXPECT_EQ(slides[1].lines.size(), 2u);

  // A slide whose raw text does not have one line per lyric line falls back to the
  // line texts.
  Slide odd = parse_lyrics("[G]a\nb\nc")[0];
  odd.raw = "only one";
  auto parts = split_slides({odd}, 2);
  ASSERT_EQ(parts.size(), 2u);
  // The fallback uses the line texts, which hold no chords, so the [G] before "a" is gone.
  EXPECT_EQ(parts[0].raw, "a\nb");
  EXPECT_EQ(parts[1].raw, "c");
}

}  // namespace
}  // namespace vl::lyrics
