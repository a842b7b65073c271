/*
 * Turns fontconfig's list of faces into a sorted list of font families with the scripts they
 * cover. list_faces reads the family and character set of each face, covered_scripts tests that
 * set against sample characters, and group_font_faces merges the faces by name. system_font_list
 * keeps the result of one scan, while scan_system_fonts reads the fonts anew on each call.
 */
#include "themes/system_fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "core/text.h"

namespace vl::themes {
namespace {

struct ScriptSample {
  std::string_view tag;
  std::array<char32_t, 3> samples;
};

// A font with only a few symbols of a script does not count: it must hold a
// consonant, the virama and a vowel sign.
constexpr std::array<ScriptSample, 11> kScripts = {{
    {"latin", {U'A', U'a', U'g'}},
    {"ml", {0x0D15, 0x0D4D, 0x0D3E}},
    {"ta", {0x0B95, 0x0BCD, 0x0BBE}},
    {"te", {0x0C15, 0x0C4D, 0x0C3E}},
    {"kn", {0x0C95, 0x0CCD, 0x0CBE}},
    {"hi", {0x0915, 0x094D, 0x093E}},
    {"bn", {0x0995, 0x09CD, 0x09BE}},
    {"gu", {0x0A95, 0x0ACD, 0x0ABE}},
    {"pa", {0x0A15, 0x0A4D, 0x0A3E}},
    {"or", {0x0B15, 0x0B4D, 0x0B3E}},
    {"si", {0x0D9A, 0x0DCA, 0x0DCF}},
}};

struct ConfigDeleter {
  void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

std::vector<FontFace> list_faces() {
  // A configuration of our own, read now: fontconfig's shared default would
  // keep whatever FONTCONFIG_FILE said when it was first used.
  std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfigAndFonts());
  if (!config) return {};
  // An empty pattern matches every font; the object set limits what comes back for each to its
  // family and character set.
  FcPattern* all = FcPatternCreate();
  FcObjectSet* wanted = FcObjectSetBuild(FC_FAMILY, FC_CHARSET, nullptr);
  std::unique_ptr<FcFontSet, FontSetDeleter> set(FcFontList(config.get(), all, wanted));
  FcObjectSetDestroy(wanted);
  FcPatternDestroy(all);
  std::vector<FontFace> faces;
  if (!set) return faces;
  faces.reserve(static_cast<std::size_t>(set->nfont));
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* face = set->fonts[i];
    // family and, below, chars point into the face's pattern, which the font set owns. Neither is
    // freed here, and the name is copied into out before the set goes away.
    FcChar8* family = nullptr;
    if (FcPatternGetString(face, FC_FAMILY, 0, &family) != FcResultMatch || !family) continue;
    FontFace out{reinterpret_cast<const char*>(family), {}};
    FcCharSet* chars = nullptr;
    // A face without a character set is still listed, with no scripts, so its family does not
    // disappear from the result.
    if (FcPatternGetCharSet(face, FC_CHARSET, 0, &chars) == FcResultMatch && chars) {
      out.scripts = covered_scripts([chars](char32_t c) { return FcCharSetHasChar(chars, c) == FcTrue; });
    }
    faces.push_back(std::move(out));
  }
  return faces;
}

}  // namespace

std::vector<std::string> covered_scripts(const std::function<bool(char32_t)>& has_glyph) {
  std::vector<std::string> tags;
  for (const auto& script : kScripts) {
    if (std::all_of(script.samples.begin(), script.samples.end(), has_glyph)) tags.emplace_back(script.tag);
  }
  return tags;
}

std::vector<SystemFont> group_font_faces(const std::vector<FontFace>& faces) {
  std::vector<SystemFont> fonts;
  std::unordered_map<std::string, std::size_t> by_name;
  for (const auto& face : faces) {
    std::string name = text::trim(face.family);
    if (name.empty() || name.starts_with('.')) continue;
    // The map holds indexes, not pointers, because fonts may reallocate as it grows. try_emplace
    // copies name into the key, which leaves name free to be moved on the next line; for a name
    // already seen it adds nothing and at leads to the earlier entry.
    auto [at, added] = by_name.try_emplace(name, fonts.size());
    if (added) fonts.push_back({std::move(name), {}});
    auto& scripts = fonts[at->second].scripts;
    // Two faces of one name, with latin, ml and latin, ta, end up as one font with latin, ml, ta.
    for (const auto& tag : face.scripts) {
      if (std::find(scripts.begin(), scripts.end(), tag) == scripts.end()) scripts.push_back(tag);
    }
  }
  std::vector<std::pair<std::string, SystemFont>> keyed;
  keyed.reserve(fonts.size());
  // The key is computed before emplace_back moves the font, and only once per font instead of in
  // each comparison.
  for (auto& font : fonts) keyed.emplace_back(text::lower(font.name), std::move(font));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<SystemFont> sorted;
  sorted.reserve(keyed.size());
  for (auto& [key, font] : keyed) sorted.push_back(std::move(font));
  return sorted;
}

std::vector<SystemFont> scan_system_fonts() { return group_font_faces(list_faces()); }

const std::vector<SystemFont>& system_font_list() {
  static const std::vector<SystemFont> fonts = scan_system_fonts();
  return fonts;
}

OJson system_font_json(const SystemFont& font) {
  OJson out = OJson::object();
  out["name"] = font.name;
  out["scripts"] = font.scripts;
  return out;
}

}  // namespace vl::themes
