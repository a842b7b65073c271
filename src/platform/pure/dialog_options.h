// The options of the native open-file and save-file dialogs, as pages send them.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace vl {

struct DialogFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot; "*" for every file
};

struct DialogOptions {
  std::string title;
  std::optional<std::string> default_path;  // a folder, or for saving a file name or full path
  bool multiple = false;                     // open only
  bool directory = false;                    // open only: choose folders
  std::vector<DialogFilter> filters;
};

// From the page's options object: {title, defaultPath, multiple, directory,
// filters: [{name, extensions}]}; unknown keys are ignored.
Result<DialogOptions> read_dialog_options(const Json& options);

// The GTK 3 file pattern of an extension, matching any letter case (GTK 3
// patterns are case-sensitive): "mp4" -> "*.[mM][pP]4"; "*" matches every file.
std::string filter_pattern(const std::string& extension);

// The path a save dialog answered with ".{extension}" added, unless it already
// ends in it (any letter case). The extension is 1 to 16 ASCII letters and digits.
Result<std::filesystem::path> with_extension(const std::filesystem::path& chosen, std::string_view extension);

}  // namespace vl
