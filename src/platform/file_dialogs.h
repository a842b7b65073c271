// The native open-file and save-file dialogs (GtkFileChooserNative).
#pragma once
#include <gtk/gtk.h>

#include <functional>

#include "core/json.h"
#include "platform/pure/dialog_options.h"

namespace vl {

// Shows the dialog over `parent` and answers once: null when cancelled, else
// the chosen path, or a list of paths when `multiple` is set.
void run_file_dialog(GtkWindow* parent, const DialogOptions& options, bool save, std::function<void(Json)> done);

}  // namespace vl
