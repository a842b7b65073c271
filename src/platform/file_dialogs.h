// The native open-file and save-file dialogs (GtkFileChooserNative).
#pragma once
#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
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

// Shows the dialog over `parent` and answers once: null when cancelled, else
// the chosen path, or a list of paths when `multiple` is set.
void run_file_dialog(GtkWindow* parent, const DialogOptions& options, bool save, std::function<void(Json)> done);

}  // namespace vl
