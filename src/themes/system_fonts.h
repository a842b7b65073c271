// The system's font families and the scripts each can draw, scanned once per
// process through fontconfig.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/json.h"

namespace vl::themes {

struct SystemFont {
  std::string name;                  // the family name, trimmed
  std::vector<std::string> scripts;  // script tags, each once, in the order found

  bool operator==(const SystemFont&) const = default;
};

// One face as the font database lists it.
struct FontFace {
  std::string family;  // its first family name, as listed
  std::vector<std::string> scripts;
};

// The script tags ("latin", "ml", "ta", ...) in their fixed order whose three
// sample characters (for Indic scripts KA, the virama and the vowel sign AA)
// all have a glyph.
std::vector<std::string> covered_scripts(const std::function<bool(char32_t)>& has_glyph);

// Faces to families: names trimmed; empty names and names starting with "."
// (system-internal faces) left out; faces of exactly the same name merged, new
// scripts appended; sorted by the lower-cased name, byte by byte, keeping the
// scan order of names that differ only in case.
std::vector<SystemFont> group_font_faces(const std::vector<FontFace>& faces);

// Every face of the fontconfig configuration in effect now (FONTCONFIG_FILE
// included), grouped. Unreadable fonts are skipped, unparsable ones listed
// without scripts; it does not fail.
std::vector<SystemFont> scan_system_fonts();

// The first call scans, concurrent first calls waiting for that one scan; every
// call answers the same list, until the process ends.
const std::vector<SystemFont>& system_font_list();

// {"name", "scripts"}.
OJson system_font_json(const SystemFont& font);

}  // namespace vl::themes
