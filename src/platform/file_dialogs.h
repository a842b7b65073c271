// The native open-file and save-file dialogs (GtkFileChooserNative).
#pragma once
#include <gtk/gtk.h>

#include <filesystem>
#include <functional>

#include "core/json.h"
#include "platform/pure/dialog_options.h"

namespace vl {

// Shows the dialog over `parent` and answers once: null when cancelled, else
// the chosen path, or a list of paths when `multiple` is set.
void run_file_dialog(GtkWindow* parent, const DialogOptions& options, bool save, std::function<void(Json)> done);

// Asks over `parent` whether to replace the existing file `path`; answers once
// with true for "Replace", false for "Cancel" or a closed dialog.
void ask_replace_file(GtkWindow* parent, const std::filesystem::path& path, std::function<void(bool)> done);

}  // namespace vl
