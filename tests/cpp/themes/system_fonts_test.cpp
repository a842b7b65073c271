/*
 * Checks how installed fonts become a list of families with the scripts they cover. The pure steps
 * are tested alone first: finding scripts from a glyph lookup, merging faces into families, and
 * writing one family as JSON. The whole scan then runs on real font files, with FONTCONFIG_FILE
 * pointing at a configuration in a temporary folder, so the result does not depend on the
 * machine's own fonts.
 */
#include "themes/system_fonts.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "support/temp_dir.h"

namespace vl::themes {
namespace {

namespace fs = std::filesystem;
using Tags = std::vector<std::string>;

TEST(SystemFonts, AScriptCountsOnlyWithAllThreeSamples) {
  struct Case {
    std::u32string glyphs;
    Tags tags;
  };
  const Case cases[] = {
      {U"Aag", {"latin"}},
      {U"Aa", {}},
      // Tamil KA and AA but no virama: a few letters are not the script.
      {U"\u0B95\u0BBE", {}},
      {U"\u0B95\u0BCD\u0BBE", {"ta"}},
      {U"\u0D9A\u0DCA\u0DCF\u0915\u094D\u093E" U"Aag", {"latin", "hi", "si"}},
      {U"\u0D15\u0D4D\u0D3E\u0C15\u0C4D\u0C3E\u0C95\u0CCD\u0CBE\u0995\u09CD\u09BE\u0A95\u0ACD\u0ABE\u0A15\u0A4D"
       U"\u0A3E\u0B15\u0B4D\u0B3E",
       {"ml", "te", "kn", "bn", "gu", "pa", "or"}},
  };
  for (const auto& c : cases) {
    // The lookup stands in for a font's character map. The tags come in an order of the function's
    // own: the fifth case lists its Sinhala glyphs first, yet expects latin, hi, si.
    auto tags = covered_scripts([&](char32_t ch) { return c.glyphs.find(ch) != std::u32string::npos; });
    EXPECT_EQ(tags, c.tags);
  }
}

TEST(SystemFonts, FacesAreGroupedByTrimmedNameAndSortedCaseBlind) {
  const std::vector<FontFace> faces = {
      {"Noto Sans", {"latin"}},
      {"Zilla", {}},
      {"Noto Sans ", {"ta", "latin"}},
      {"noto sans", {"ml"}},
      {".LastResort", {"latin"}},
      {"  ", {"latin"}},
      {"Émile", {}},
      {"apple", {"hi"}},
      {"NOTO SANS", {}},
      {"\u00A0Zilla\u3000", {"si"}},
  };
  // Trimming includes the no-break and ideographic spaces, so both Zilla faces merge. Names that
  // are blank or start with a dot are dropped. Upper and lower case make different families but do
  // not count in sorting, so the three Noto spellings keep the order they came in.
  const std::vector<SystemFont> expected = {
      {"apple", {"hi"}},
      {"Noto Sans", {"latin", "ta"}},
      {"noto sans", {"ml"}},
      {"NOTO SANS", {}},
      {"Zilla", {"si"}},
      {"Émile", {}},  // after "z" byte by byte
  };
  EXPECT_EQ(group_font_faces(faces), expected);
}

TEST(SystemFonts, JsonKeysInTheirOrder) {
  EXPECT_EQ(system_font_json({"Inter", {"latin"}}).dump(), R"({"name":"Inter","scripts":["latin"]})");
}

// A fontconfig configuration of its own: only the faces copied into the folder.
class FixedFontConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path source = fs::path(VL_SOURCE_DIR) / "node_modules/@fontsource";
    fs::create_directories(tmp_ / "fonts");
    for (const char* file : {"inter/files/inter-latin-400-normal.woff", "inter/files/inter-latin-700-normal.woff",
                             "inter/files/inter-cyrillic-400-normal.woff",
                             "noto-sans-malayalam/files/noto-sans-malayalam-malayalam-400-normal.woff",
                             "noto-sans-malayalam/files/noto-sans-malayalam-latin-400-normal.woff",
                             "noto-sans-tamil/files/noto-sans-tamil-tamil-400-normal.woff"}) {
      fs::copy_file(source / file, tmp_ / "fonts" / fs::path(file).filename());
    }
    // A file that is no font must neither fail the scan nor appear in its list.
    std::ofstream(tmp_ / "fonts" / "broken.ttf") << "not a font";
    // The stream is a temporary, so the file is complete on disk when this statement ends. The
    // cache folder also lies inside the test's folder, away from the user's own.
    std::ofstream(tmp_ / "fonts.conf") << "<?xml version=\"1.0\"?><fontconfig><dir>" << (tmp_ / "fonts").string()
                                       << "</dir><cachedir>" << (tmp_ / "cache").string()
                                       << "</cachedir></fontconfig>";
    // The value is copied because setenv may invalidate the pointer. An empty optional records
    // that the variable was not set, so TearDown removes it instead of setting it to "".
    if (const char* was = ::getenv("FONTCONFIG_FILE")) saved_ = was;
    ::setenv("FONTCONFIG_FILE", (tmp_ / "fonts.conf").c_str(), 1);
  }
  void TearDown() override {
    if (saved_) {
      ::setenv("FONTCONFIG_FILE", saved_->c_str(), 1);
    } else {
      ::unsetenv("FONTCONFIG_FILE");
    }
  }

  vl::testing::TempDir tmp_;
  std::optional<std::string> saved_;
};

TEST_F(FixedFontConfig, ScanListsEachFamilyOnceWithTheScriptsOfAllItsFaces) {
  auto fonts = scan_system_fonts();
  std::vector<std::string> names;
  for (const auto& f : fonts) names.push_back(f.name);
  // This has to be an ASSERT, since the lines below index the first three fonts.
  ASSERT_EQ(names, (std::vector<std::string>{"Inter", "Noto Sans Malayalam", "Noto Sans Tamil"}));
  EXPECT_EQ(fonts[0].scripts, Tags{"latin"}) << "the Cyrillic face has an A but no a or g";
  // The order of the scripts is left open here by comparing sets. The size check that follows
  // catches a script listed twice, which a set would hide.
  EXPECT_EQ(std::set<std::string>(fonts[1].scripts.begin(), fonts[1].scripts.end()),
            (std::set<std::string>{"latin", "ml"}));
  EXPECT_EQ(fonts[1].scripts.size(), 2u);
  EXPECT_EQ(fonts[2].scripts, Tags{"ta"}) << "a Tamil-only face is not offered for Latin";
}

}  // namespace
}  // namespace vl::themes
