// The eight themes that an empty themes table receives, in their stored order.
#pragma once
#include <string>
#include <vector>

#include "themes/theme.h"

namespace vl::themes {

struct BuiltinTheme {
  std::string name;
  Theme theme;
};

// "Default", "Boxed", "Lower third", "Lower third on green screen", "Side panel",
// "Bible, two versions", "Songs with transliteration", "Stage display". Each
// passes validate_theme unchanged.
const std::vector<BuiltinTheme>& builtin_themes();

}  // namespace vl::themes
